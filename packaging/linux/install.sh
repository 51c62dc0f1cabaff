#!/bin/sh
# Installs Gravlen from this folder, or removes it again.
#
#   ./install.sh                 for you alone: ~/.vst, ~/.lv2, ~/.vst3, ~/.clap, ~/.local/bin
#   ./install.sh --prefix DIR    for everyone below DIR (e.g. /usr/local: DIR/lib/vst, DIR/lib/lv2, ...)
#   ./install.sh --uninstall [--prefix DIR]
#                                removes exactly the files and folders the install made
#
# The install writes the list of what it made to share/gravlen/installed-files (below
# ~/.local or DIR); the removal reads that list, so it works without this folder too. Each plug-in
# folder of this archive (lib/<format>) goes to ~/.<format> for you alone; bin/ to ~/.local/bin.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
prefix="" uninstall=0
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) [ $# -ge 2 ] || { echo "install.sh: --prefix needs a folder" >&2; exit 2; }; prefix=$2; shift 2 ;;
        --prefix=*) prefix=${1#--prefix=}; shift ;;
        --uninstall) uninstall=1; shift ;;
        -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
if [ -n "$prefix" ]; then
    case "$prefix" in /*) ;; *) prefix="$(pwd)/$prefix" ;; esac
    record_dir="$prefix/share/gravlen"
else
    : "${HOME:?install.sh: HOME is not set}"
    record_dir="$HOME/.local/share/gravlen"
fi
record="$record_dir/installed-files"

# target <path below this folder>: where it goes.
target() {
    if [ -n "$prefix" ]; then
        printf '%s/%s\n' "$prefix" "$1"
    else
        case "$1" in
            bin/*) printf '%s/.local/%s\n' "$HOME" "$1" ;;
            lib/*) printf '%s/.%s\n' "$HOME" "${1#lib/}" ;;
        esac
    fi
}

# remove_installed: removes what the record lists, files first, then folders deepest first, each
# folder only if it is empty (the record's own folder too).
remove_installed() {
    list=$(cat "$record")
    rm -f "$record"
    printf '%s\n' "$list" | while IFS= read -r line; do
        case "$line" in f\ *) rm -f "${line#f }" ;; esac
    done
    printf '%s\n' "$list" | LC_ALL=C sort -r | while IFS= read -r line; do
        case "$line" in d\ *) rmdir "${line#d }" 2>/dev/null || true ;; esac
    done
}

if [ "$uninstall" = 1 ]; then
    [ -f "$record" ] || { echo "install.sh: nothing to remove ($record does not exist)" >&2; exit 1; }
    remove_installed
    echo "Gravlen removed."
    exit 0
fi
# Installing over an earlier install (an update) first removes what that one made.
[ -f "$record" ] && remove_installed
tmp_record=$(mktemp)
trap 'rm -f "$tmp_record"' EXIT
# mkdir_p <dir>: makes every missing folder on the way, noting each one it made.
mkdir_p() {
    [ -d "$1" ] && return 0
    mkdir_p "$(dirname "$1")"
    mkdir "$1"
    printf 'd %s\n' "$1" >>"$tmp_record"
}
mkdir_p "$record_dir"
cd "$here"
find bin lib -type f 2>/dev/null | LC_ALL=C sort | while IFS= read -r file; do
    dest=$(target "$file")
    [ -n "$dest" ] || continue
    mkdir_p "$(dirname "$dest")"
    cp "$file" "$dest"
    chmod "$( [ -x "$file" ] && echo 755 || echo 644)" "$dest"
    printf 'f %s\n' "$dest" >>"$tmp_record"
    echo "  $dest"
done
cp "$tmp_record" "$record"
chmod 644 "$record"
echo "Gravlen installed. Rescan plug-ins in your host. To remove it: ${GRAVLEN_UNINSTALL_HINT:-$0 --uninstall${prefix:+ --prefix $prefix}}"
