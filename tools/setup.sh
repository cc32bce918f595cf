# Sourced by ./test and ./run: makes sure the Debian packages the build needs are here.
# As root it installs what is missing (apt-get update once, then apt-get install -y);
# otherwise it prints the one install line and stops.
#
#   nametables_setup        everything a full build and its tests need (./test, and
#                           `cmake -S . -B DIR && cmake --build DIR` with tests and benchmarks)
#   nametables_setup run    only what ./run needs: the two programs and the window's
#                           icon and fonts

# Building the programs (the catalogue reads SQLite and libblkid, found through pkg-config;
# the lister reads archives through libarchive; each is loaded when first needed), and
# running the window (its text, the pictures of control bytes in names) and its tests (Qt's
# SVG support renders the program's icon to compare with the images the window draws).
nametables_run_packages=(
  cmake g++ make pkgconf libsqlite3-dev libblkid-dev libarchive-dev qt6-base-dev libqt6svg6
  gzip fonts-dejavu-core fonts-symbola
)
# Everything: also GoogleTest, Ninja for ./test, the tools the tests call (desktop-file-
# validate, readelf, man and groff, dpkg-shlibdeps, file, bash-completion), and zlib, with
# which the tests make archives holding a compression bomb.
nametables_packages=(
  "${nametables_run_packages[@]}" ninja-build libgtest-dev libgmock-dev
  desktop-file-utils binutils man-db groff-base dpkg-dev file bash-completion zlib1g-dev
)

nametables_setup() {
  local wanted=("${nametables_packages[@]}")
  case "${1:-}" in
    "") ;;
    run) wanted=("${nametables_run_packages[@]}") ;;
    *)
      echo "nametables_setup: unknown package set '$1' (none, or run)" >&2
      exit 2
      ;;
  esac
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
