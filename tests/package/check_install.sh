#!/usr/bin/env bash
# Checks an installed mp3mill: either the tree `cmake --install` lays down
# (mode "tree") or the Debian package CPack builds, unpacked with dpkg-deb
# (mode "deb"). No display is needed.
#
#   check_install.sh tree <build dir> <work dir> <version>
#   check_install.sh deb  <build dir> <work dir> <version>
set -euo pipefail

mode=$1 build=$2 work=$3 version=$4
app_id=org.mp3mill.mp3mill
icon_sizes=(16 22 24 32 48 64 128 256)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need_file() { [ -f "$1" ] || fail "missing ${1#"$root"/}"; }

rm -rf "$work"
mkdir -p "$work"

if [ "$mode" = tree ]; then
    root=$work/root
    prefix=$root/usr
    cmake --install "$build" --prefix "$prefix" >"$work/install.log"
else
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" ||
        { cat "$work/cpack.log" >&2; exit 1; }
    debs=("$work"/cpack/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb in $work/cpack" >&2; exit 1; }
    deb=${debs[0]}
    [ "$(dpkg-deb --field "$deb" Package)" = mp3mill ] || fail "package name"
    [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "package version is not $version"
    depends=$(dpkg-deb --field "$deb" Depends)
    echo "Depends: $depends"
    # dpkg-shlibdeps ran: the libraries the program links are dependencies.
    for lib in libc6 libqt6widgets6 libavformat libavcodec libswresample qt6-qpa-plugins; do
        grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
    done
    # Nothing but the programs and their data: no build or test files.
    unexpected=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v -E \
        '^\./(usr/?|usr/bin/?|usr/bin/[^/]+|usr/share/?|usr/share/(applications|metainfo|icons|man|mp3mill|kio)(/.*)?|usr/share/doc(/.*)?)$' || true)
    [ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"
    root=$work/root
    dpkg-deb -x "$deb" "$root"
    prefix=$root/usr
fi

# The programs, each linked against libraries that are all found.
programs=()
for program in "$prefix"/bin/*; do
    [ -x "$program" ] && programs+=("$(basename "$program")")
done
[[ " ${programs[*]} " == *" mp3mill "* ]] || fail "bin/mp3mill missing"
for program in "${programs[@]}"; do
    missing=$(ldd "$prefix/bin/$program" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$program: libraries not found: $missing"
done

# Runs an installed program without a display.
run_installed() {
    QT_QPA_PLATFORM=offscreen "$prefix/bin/$1" "${@:2}"
}
# Checks of programs that end by themselves go here (the window has no such
# path).
[[ " ${programs[*]} " == *" mp3mill-cli "* ]] || fail "bin/mp3mill-cli missing"
need_file "$prefix/share/man/man1/mp3mill-cli.1.gz"
cli_version=$(run_installed mp3mill-cli --version) || fail "mp3mill-cli --version exits with $?"
[ "$cli_version" = "mp3mill-cli $version" ] || fail "mp3mill-cli --version says '$cli_version'"
# One real conversion with the installed command-line converter.
mkdir -p "$work/cli-in" "$work/cli-out"
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i sine=frequency=440:duration=1 -ac 2 "$work/cli-in/tone.flac"
cli_line=$(run_installed mp3mill-cli -q -b 128 -o "$work/cli-out" "$work/cli-in") || fail "mp3mill-cli conversion exits with $?"
[ "$cli_line" = "converted $work/cli-in/tone.flac -> $work/cli-out/tone.mp3" ] || fail "mp3mill-cli reports '$cli_line'"
file "$work/cli-out/tone.mp3" | grep -q "MPEG ADTS, layer III.*128 kbps, 44.1 kHz" ||
    fail "mp3mill-cli wrote no 128 kbit/s MP3: $(file "$work/cli-out/tone.mp3")"

# The help page, where the window looks for it: beside bin/.
need_file "$prefix/share/mp3mill/help/how-to-convert-mp3.html"
need_file "$prefix/share/mp3mill/help/de/how-to-convert-mp3.html"

# Desktop integration.
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
need_file "$desktop"
need_file "$metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n 1)
[ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which is not installed"
# Files handed over by the file manager; the types FFmpeg opens; the action.
grep -qx 'Exec=mp3mill %F' "$desktop" || fail "the desktop entry does not start mp3mill %F"
mime_types=$(sed -n 's/^MimeType=//p' "$desktop")
for type in audio/flac audio/mpeg audio/x-wav audio/ogg video/mp4 video/x-matroska inode/directory; do
    grep -q "\(^\|;\)$type;" <<<"$mime_types" || fail "MimeType lacks $type"
done
grep -q '^Actions=convert;' "$desktop" || fail "the desktop entry has no convert action"
service_menu=$prefix/share/kio/servicemenus/mp3mill-convert.desktop
need_file "$service_menu"
grep -qx 'Exec=mp3mill %F' "$service_menu" || fail "the service menu does not start mp3mill %F"
icon_name=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
for size in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
    need_file "$icon"
    [ -f "$icon" ] && { file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size x $size PNG"; }
done
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
# The entry, its desktop file and its icon together, as a software centre sees them.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree $root"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
for program in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
    [ -x "$prefix/bin/$program" ] || fail "metainfo names the program $program, which is not installed"
done

# The package installs and dpkg -r removes it all: in a scratch root with
# a dpkg database of its own, so that the system is not touched.
if [ "$mode" = deb ]; then
    scratch=$work/dpkg
    mkdir -p "$scratch/var/lib/dpkg/updates" "$scratch/var/lib/dpkg/info"
    touch "$scratch/var/lib/dpkg/status"
    dpkg_in=(dpkg --instdir="$scratch" --admindir="$scratch/var/lib/dpkg" --force-not-root --force-depends
             --force-script-chrootless --log=/dev/null)
    if "${dpkg_in[@]}" -i "$deb" >"$work/dpkg.log" 2>&1; then
        for installed in usr/bin/mp3mill usr/share/applications/$app_id.desktop \
                         usr/share/kio/servicemenus/mp3mill-convert.desktop; do
            [ -e "$scratch/$installed" ] || fail "dpkg -i did not install $installed"
        done
        "${dpkg_in[@]}" -r mp3mill >>"$work/dpkg.log" 2>&1 || fail "dpkg -r mp3mill"
        left=$(find "$scratch/usr" -type f 2>/dev/null | head -n 5 || true)
        [ -z "$left" ] || fail "dpkg -r left files behind: $left"
    else
        cat "$work/dpkg.log" >&2
        fail "dpkg -i $deb"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed in $root" >&2
    exit 1
fi
echo "installed $mode checked: ${programs[*]}"
