# Sourced by the scripts: sets PYTHONS to the Python 3.12-or-later
# interpreters found, one per version, PYTHON to the first of them and
# NEWEST_PYTHON to the one of the highest version.
# The search order: the versions under the pyenv root (without relying on
# the pyenv global setting or its shims), then python3.12, python3.13 and
# python3.14 on PATH, then python3 on PATH. Stops with one line when none
# is found.
pyenv_root=${PYENV_ROOT:-}
if [ -z "$pyenv_root" ] && command -v pyenv >/dev/null 2>&1; then
  pyenv_root=$(pyenv root 2>/dev/null || true)
fi
# Without HOME (a clean environment, env -i) there is no default root.
if [ -z "$pyenv_root" ] && [ -n "${HOME:-}" ]; then pyenv_root="$HOME/.pyenv"; fi

# The module is one CPython 3.12 stable-ABI build: other implementations and
# free-threaded builds cannot load it.
python_version() {  # $1 = interpreter; prints 3.12, 3.13 ... or fails
  "$1" -c 'import sys, sysconfig
ok = (sys.implementation.name == "cpython" and sys.version_info >= (3, 12)
      and not sysconfig.get_config_var("Py_GIL_DISABLED"))
print("%d.%d" % sys.version_info[:2]) if ok else sys.exit(1)' 2>/dev/null
}

candidates=()
if [ -n "$pyenv_root" ] && [ -d "$pyenv_root/versions" ]; then
  while IFS= read -r version; do
    candidates+=("$pyenv_root/versions/$version/bin/python3")
  done < <(ls "$pyenv_root/versions" | grep -E '^3\.[0-9]+\.[0-9]+' | sort -V)
fi
for name in python3.12 python3.13 python3.14 python3; do
  while IFS= read -r path; do
    [[ "$path" == */shims/* ]] || { candidates+=("$path"); break; }
  done < <(type -ap "$name")
done

PYTHONS=()
found_versions=" "
newest_minor=-1
for candidate in "${candidates[@]}"; do
  [ -x "$candidate" ] || continue
  version=$(python_version "$candidate") || continue
  [[ "$found_versions" == *" $version "* ]] && continue
  found_versions+="$version "
  PYTHONS+=("$candidate")
  if [ "${version#3.}" -gt "$newest_minor" ]; then
    NEWEST_PYTHON=$candidate newest_minor=${version#3.}
  fi
done
if [ ${#PYTHONS[@]} -eq 0 ]; then
  echo "Python 3.12 or later not found: install Debian 13's python3 and python3-venv" \
       "(apt-get install python3-venv), or on Debian 12 add one with pyenv" \
       "(pyenv install 3.12) or uv (uv python install 3.12)" >&2
  exit 1
fi
PYTHON=${PYTHONS[0]}
