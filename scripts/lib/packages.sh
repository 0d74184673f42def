# Sourced by the set-up and test scripts: installs the Debian packages named
# in the array `need`, or says which to install and stops.
install_missing() {
  [ ${#need[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get > /dev/null; then
    echo "== installing ${need[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" > /dev/null
  else
    echo "Missing packages; install them first: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
}
