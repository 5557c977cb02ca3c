#pragma once
// A small valid file of each format the library reads, as bytes: two to four facets each, with the
// format's optional parts where it has them. The damaged-input tests and the fuzzing seeds start
// from these.

#include <string>

namespace Velk::test::valid {

std::string binarySTL();
std::string bigEndianBinarySTL();
std::string asciiSTL();
std::string slp();
std::string obj();
std::string asciiPLY();
std::string binaryPLY();
std::string pellurid();
std::string dmt();
std::string gom3D();
std::string md3();
std::string xbsrf();

}  // namespace Velk::test::valid
