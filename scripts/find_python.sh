# Sourced by the scripts: sets PY312 and PY313 to Python 3.12 and 3.13
# interpreters, looking in the pyenv root first (without relying on the
# pyenv global setting), then on the system.
pyenv_root=${PYENV_ROOT:-}
if [ -z "$pyenv_root" ] && command -v pyenv >/dev/null 2>&1; then
  pyenv_root=$(pyenv root 2>/dev/null || true)
fi
[ -n "$pyenv_root" ] || pyenv_root="$HOME/.pyenv"

find_python() {  # $1 = minor version such as 3.12
  local candidate
  for candidate in "$pyenv_root"/versions/"$1".*/bin/python"$1" /usr/bin/python"$1" \
                   /usr/local/bin/python"$1" "$(command -v python"$1" 2>/dev/null || true)"; do
    if [ -x "$candidate" ] && ! [[ "$candidate" == *shims* ]]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

PY312=$(find_python 3.12) || { echo "Python 3.12 not found" >&2; exit 1; }
PY313=$(find_python 3.13) || { echo "Python 3.13 not found" >&2; exit 1; }
