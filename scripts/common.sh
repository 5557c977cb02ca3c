# Shared by the scripts: the source root, the packages each kind of build needs, and installing the
# ones that are missing. Sourced, not run.

velk_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian package names. Elsewhere they tell a person what to look for.
velk_build_packages=(cmake ninja-build g++)
velk_test_packages=("${velk_build_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev admesh libxml2-utils assimp-utils)
# The text formats are also tested under a locale with a decimal comma, which a fresh system lacks.
if ! locale -a 2>/dev/null | grep -qiE '^(de_DE|fr_FR)\.utf-?8$'; then velk_test_packages+=(locales-all); fi
velk_windows_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64)
velk_fuzz_packages=(cmake ninja-build clang-16 libclang-rt-16-dev)
velk_tidy_packages=("${velk_build_packages[@]}" clang-tidy)

# The command that shows a package is there, where a package has one.
velk_command_of() {
    case $1 in
        cmake) echo cmake ;;
        ninja-build) echo ninja ;;
        g++) echo c++ ;;
        g++-mingw-w64-x86-64-posix) echo x86_64-w64-mingw32-g++-posix ;;
        wine) echo wine ;;
        admesh) echo admesh ;;
        clang-16) echo clang++-16 ;;
        libxml2-utils) echo xmllint ;;
        clang-tidy) echo run-clang-tidy ;;
    esac
}

velk_is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Without apt there is nothing to install with: name what is needed, and stop if a tool is missing.
velk_require_elsewhere() {
    local package command missing=()
    for package in "$@"; do
        command=$(velk_command_of "$package")
        if [[ -n $command ]] && ! command -v "$command" >/dev/null; then missing+=("$package"); fi
    done
    echo "Not a Debian system: this needs the equivalents of the Debian packages: $*"
    if ((${#missing[@]})); then
        echo "error: missing: ${missing[*]}; install them and run again." >&2
        exit 1
    fi
}

# velk_require PACKAGE...: installs those of the Debian packages that are missing.
velk_require() {
    if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
        velk_require_elsewhere "$@"
        return
    fi
    local package missing=() sudo=()
    for package in "$@"; do
        velk_is_installed "$package" || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing missing packages: ${missing[*]}"
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "error: not root and no sudo: as root, run apt-get install ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
}
