# Sourced by ./test and ./run: makes sure the Debian packages the build needs are here.
# As root it installs what is missing (apt-get update once, then apt-get install -y);
# otherwise it prints the one install line and stops.

nametables_packages=(
  cmake g++ make qt6-base-dev libqt6svg6 libgtest-dev libgmock-dev
  desktop-file-utils binutils man-db groff-base gzip dpkg-dev file fonts-dejavu-core
  bash-completion
)

nametables_setup() {
  local missing=()
  local package
  for package in "${nametables_packages[@]}"; do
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
