// Writes the starting files of the readers' fuzzing targets: velk_fuzz_seeds FOLDER makes
// FOLDER/<target>/<name> for each small valid file.

#include <support/ValidFiles.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velk_fuzz_seeds FOLDER\n";
        return 2;
    }
    using namespace Velk::test::valid;
    // The part before the slash becomes a folder and the rest the file name; each path must be
    // unique, since a repeat would overwrite the earlier file.
    std::vector<std::pair<std::string, std::string>> const seeds = {
        {"BinarySTLReaderFuzzer/little", binarySTL()},
        {"BinarySTLReaderFuzzer/big", bigEndianBinarySTL()},
        {"ASCIISTLReaderFuzzer/strip", asciiSTL()},
        {"ProEngineerSLPReaderFuzzer/strip", slp()},
        {"WavefrontObjectReaderFuzzer/strip", obj()},
        {"StanfordReaderFuzzer/ascii", asciiPLY()},
        {"StanfordReaderFuzzer/binary", binaryPLY()},
        {"BrenvashPelluridReaderFuzzer/strip", pellurid()},
        {"DMTReaderFuzzer/strip", dmt()},
        {"GOM3DReaderFuzzer/strip", gom3D()},
        {"MD3ReaderFuzzer/strip", md3()},
        {"ExtensibleBinarySurfaceReaderFuzzer/strip", xbsrf()},
    };
    for (auto const& [name, bytes] : seeds) {
        std::filesystem::path const path = std::filesystem::path(argv[1]) / name;
        // An output stream creates no folders, so the parent must exist first; one already there,
        // as for `StanfordReaderFuzzer/binary`, is no error.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps newline bytes untranslated on Windows; the temporary stream closes its
        // file when the statement ends.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    return 0;
}
