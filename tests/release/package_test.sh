#!/usr/bin/env bash
# Builds the packages users install with the standard `package` target and
# checks them as Debian and a user's machine would: lintian has nothing to say,
# the fields, the files, the license and the changelog, the hardening flags,
# that apt would install it (on this machine's architecture), that the program
# in it answers as the transcripts say, and that the man pages, English and
# Japanese, render through man without a warning and have their whatis
# entries; the tarball's files, and its program static, running alone: in an
# empty root here, under qemu-user with no system root for ARM, as the
# transcripts say.
#
#   package_test.sh BUILD_DIR VERSION TRANSCRIPT_TESTS [ARCHITECTURE EMULATOR SYSROOT]
#
# ARCHITECTURE (Debian's name) is this machine's unless given; EMULATOR
# starts a program of a foreign one (qemu-user), with the target's libraries
# from SYSROOT for a dynamic program.
set -euo pipefail
build_dir=$1 version=$2 transcript_tests=$3
architecture=${4:-$(dpkg --print-architecture)}
emulator=${5:-} sysroot=${6:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

source "$(dirname "$0")/../lib.sh"
require dpkg-shlibdeps dpkg-dev # the .deb's Depends, with file
require file file
require apt-get apt
require lintian lintian
require hardening-check devscripts
require man man-db
locale -a | grep -qx ja_JP.utf8 ||
    missing "the ja_JP.UTF-8 locale is not there (Debian: locales, then localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)"

quietly "$build_dir/package.log" "the package target failed" cmake --build "$build_dir" --target package
deb="$build_dir/downunder_${version}_${architecture}.deb"
# The tarball names its machine as uname -m does on a PC, as Debian does on ARM.
machine=$architecture
[[ $architecture != amd64 ]] || machine=x86_64
tarball="$build_dir/downunder-${version}-Linux-${machine}.tar.gz"
native=
[[ $architecture != "$(dpkg --print-architecture)" ]] || native=yes
[[ -f $deb ]] || fail "no $deb"
[[ -f $tarball ]] || fail "no $tarball"

# Debian's own checks, with no overrides (the file list below has none).
quietly "$build_dir/lintian.log" "lintian finds errors or warnings in $deb" \
    lintian --fail-on error,warning "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == downunder ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == math ]] || fail "Section: $(field Section)"
# Who answers for it, DOWNUNDER_CONTACT; unset, an address in .invalid, which names no one.
[[ $(field Maintainer) == 'The downunder developers <unset@unset.invalid>' ]] ||
    fail "Maintainer: $(field Maintainer), where DOWNUNDER_CONTACT is unset"
! dpkg-deb -f "$deb" Homepage | grep -q . || fail "Homepage: $(field Homepage), where DOWNUNDER_HOMEPAGE is unset"
# What the target's own Debian has: libc6 at a version, never a cross
# toolchain's package or an architecture-qualified name.
depends=$(field Depends)
[[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\) && $depends != *-cross* && $depends != *:* ]] ||
    fail "Depends: $depends"
# Installed-Size as dpkg-gencontrol counts it, from the files alone: each in
# KiB rounded up, each directory 1 (whatever disk the package was made on).
counted=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv |
    awk '{ kib += $1 ~ /^d/ ? 1 : int(($3 + 1023) / 1024) } END { print kib }')
[[ $(field Installed-Size) == "$counted" ]] ||
    fail "Installed-Size: $(field Installed-Size), where the files count $counted KiB"
description=$(field Description)
(($(wc -l <<<"$description") >= 3)) || fail "no long Description: $description"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expected_files=$(sort <<EOF_FILES
./usr/bin/downunder
$(readme_files ./usr/share/doc/downunder)
./usr/share/doc/downunder/changelog.gz
./usr/share/doc/downunder/copyright
./usr/share/man/ja/man1/downunder.1.gz
./usr/share/man/man1/downunder.1.gz
./usr/share/metainfo/invalid.unset.downunder.metainfo.xml
EOF_FILES
)
[[ $files == "$expected_files" ]] || fail "the .deb holds:"$'\n'"$files"

# What apt would do on this machine; it needs the dependencies, nothing else.
if [[ -n $native ]]; then
    quietly "$build_dir/apt.log" "apt-get would not install $deb" apt-get -s install "$(realpath "$deb")"
fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked/deb"
doc="$unpacked/deb/usr/share/doc/downunder"

# The program in the package, built with Debian's hardening flags.
program="$unpacked/deb/usr/bin/downunder"
report=$(hardening-check "$program" 2>/dev/null || true)
for check in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
    'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $check: yes" <<<"$report" || fail "hardening-check:"$'\n'"$report"
done
run_dynamic=
[[ -z $emulator ]] || run_dynamic="$emulator -L '$sysroot' "
expect_transcripts "$transcript_tests" "$run_dynamic'$program'" "the packaged program"

# The license in Debian's machine-readable form: LICENSE's permission text,
# every line of it.
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" &&
    grep -qx 'License: Expat' "$doc/copyright" || fail "copyright is not DEP-5 with License: Expat"
[[ $(sed '1,/^License: Expat$/d; s/^ //; s/^\.$//' "$doc/copyright") == \
    "$(sed '1,/^Copyright (c)/d' "$source_dir/LICENSE" | sed '/./,$!d')" ]] ||
    fail "copyright does not hold the license's text"
grep -qx 'Copyright: 2026 The downunder developers' "$doc/copyright" || fail "copyright names no holder"
[[ $(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l- -S Version) == "$version" ]] ||
    fail "the changelog's newest entry is not version $version"

# The man pages as man shows them, at 80 and 60 columns, with no warning from
# troff: the English one, and the Japanese one with -L ja and under a
# Japanese locale, with its sections named in Japanese.
man_page() { # width locale man-arguments...: the page, in $shown
    local width=$1 locale=$2
    shift 2
    shown=$(MANPATH="$unpacked/deb/usr/share/man" MANWIDTH=$width LANGUAGE= LC_ALL=$locale \
        man --warnings "$@" downunder 2>"$unpacked/man.err")
    [[ ! -s "$unpacked/man.err" ]] ||
        fail "man $* downunder at $width columns ($locale) warns:"$'\n'"$(cat "$unpacked/man.err")"
}
for width in 80 60; do
    man_page $width C.UTF-8
    grep -q '^NAME' <<<"$shown" || fail "man downunder shows no NAME section:"$'\n'"$shown"
    for way in "C.UTF-8 -L ja" "ja_JP.UTF-8"; do
        # shellcheck disable=SC2086 # the locale, then man's options
        man_page $width $way
        for section in 名前 書式 説明 入力 出力 終了ステータス 例 関連項目; do
            grep -qx "$section" <<<"$shown" ||
                fail "the Japanese man page ($way, $width columns) has no section $section:"$'\n'"$shown"
        done
    done
done
# whatis and apropos, from the index mandb makes of the pages, in English and
# in Japanese: the NAME line whole, with nothing left of troff's break points.
mandb -q "$unpacked/deb/usr/share/man" || fail "mandb cannot index the man pages"
entry() { # expected-line locale whatis-or-apropos arguments...
    local expected=$1 locale=$2 got
    shift 2
    got=$(MANPATH="$unpacked/deb/usr/share/man" LANGUAGE= LC_ALL=$locale "$@" 2>&1) || true
    [[ $got =~ ^downunder\ \(1\)\ +-\ ${expected}$ ]] || fail "$* ($locale) shows:"$'\n'"$got"
}
english='deal a deck again and again by the down-under rule'
japanese='山札をダウンアンダーの規則で配り直す'
entry "$english" C.UTF-8 whatis downunder
entry "$english" C.UTF-8 apropos down-under
entry "$japanese" C.UTF-8 whatis -L ja downunder
entry "$japanese" ja_JP.UTF-8 whatis -L ja downunder
entry "$japanese" ja_JP.UTF-8 whatis downunder
entry "$japanese" ja_JP.UTF-8 apropos ダウンアンダー

for page in man1/downunder.1.gz ja/man1/downunder.1.gz; do
    gzip -dc "$unpacked/deb/usr/share/man/$page" | grep -q "^\.TH DOWNUNDER 1 .*downunder $version" ||
        fail "$page does not name version $version"
done

tar -xzf "$tarball" -C "$unpacked"
top="$unpacked/$(basename "$tarball" .tar.gz)"
[[ -x "$top/bin/downunder" ]] || fail "the tarball holds no bin/downunder"
cmp -s "$top/share/doc/downunder/LICENSE" "$source_dir/LICENSE" || fail "the tarball holds no LICENSE"
for file in $(readme_files share/doc/downunder) share/man/man1/downunder.1.gz \
    share/man/ja/man1/downunder.1.gz; do
    [[ -f "$top/$file" ]] || fail "the tarball holds no $file"
done
expect_readme_links_resolve "$top/share/doc/downunder"
cmp -s "$top/share/metainfo/invalid.unset.downunder.metainfo.xml" \
    "$unpacked/deb/usr/share/metainfo/invalid.unset.downunder.metainfo.xml" ||
    fail "the tarball does not hold the .deb's metainfo"

# The static program holds parts of the GNU C library and of GCC's libraries,
# those its link map shows: its copyright file names each of these and no
# other, under its license, with the Debian package it came from (the one
# installed here, at its version) and the source package that built it (for a
# cross toolchain's, the one its Built-Using names), and the licenses' texts
# lie beside it. lintian finds it valid DEP-5, as a source package's.
notices="$top/share/doc/downunder"
cmp -s "$notices/LGPL-2.1" /usr/share/common-licenses/LGPL-2.1 || fail "the tarball holds no LGPL-2.1 text"
cmp -s "$notices/GPL-3" /usr/share/common-licenses/GPL-3 || fail "the tarball holds no GPL-3 text"
grep -qx 'GCC RUNTIME LIBRARY EXCEPTION' "$notices/GCC-exception-3.1" && grep -qx 'Version 3.1, 31 March 2009' \
    "$notices/GCC-exception-3.1" || fail "the tarball holds no GCC Runtime Library Exception text"
copyright=$(cat "$notices/copyright")
stanza() { # first-line: the paragraph of the copyright file that starts so
    awk -v first="$1" '$0 == first { on = 1 } on && /^$/ { exit } on' <<<"$copyright"
}
[[ $(head -n1 <<<"$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
    fail "the tarball's copyright file is not in Debian's machine-readable form"
program_stanza=$(stanza 'Files: bin/downunder')
map=$build_dir/static/downunder.map
[[ -f $map ]] || fail "no link map of the static program: $map"
# part archive-pattern license dev-package-stem source-pattern
parts=("the GNU C library|libc\.a|LGPL-2.1+|libc6-dev|glibc"
    "libstdc++, the GNU C++ library, from GCC|libstdc\+\+\.a|GPL-3+ with GCC-exception-3.1 exception|libstdc++-[0-9]+-dev|gcc-[0-9.]+"
    "libgcc, GCC's runtime library|libgcc(_eh)?\.a|GPL-3+ with GCC-exception-3.1 exception|libgcc-[0-9]+-dev|gcc-[0-9.]+")
for part in "${parts[@]}"; do
    IFS='|' read -r title archive license stem source_pattern <<<"$part"
    if ! grep -qE "/$archive\(" "$map"; then
        [[ $program_stanza != *"Of $title"* ]] || fail "the tarball's copyright file names $title, which the link map does not show linked"
        continue
    fi
    [[ $program_stanza == *"Of $title ($license):"* ]] || fail "the tarball's copyright file does not name $title, which is linked in:"$'\n'"$program_stanza"
    [[ -n $(stanza "License: $license") ]] || fail "the tarball's copyright file does not state $license"
    # The package it came from, and the source that built it.
    package=$(sed -n "/^ Of $title /,/^ \.$/s/^ as Debian's package \([^ ]*\) [^ ]* has it, built from$/\1/p" <<<"$program_stanza")
    [[ $package =~ ^${stem}(-$architecture-cross)?$ ]] || fail "the tarball's copyright file says $title comes from ${package:-no package}"
    # shellcheck disable=SC2016 # dpkg-query's fields
    read -r package_version source source_version < <(LC_ALL=C dpkg-query -W -f='${Version} ${source:Package} ${source:Version}\n' "$package" | head -n1)
    built_using=$(LC_ALL=C dpkg-query -W -f='${Built-Using}\n' "$package" | head -n1 | tr ',' '\n' |
        sed -nE "s/^ *($source_pattern) \(= ([^)]+)\) *$/\1 \2/p")
    [[ -z $built_using ]] || read -r source source_version <<<"$built_using"
    origin="as Debian's package $package $package_version has it, built from"$'\n'" Debian's source package $source $source_version."
    [[ $program_stanza == *"$origin"* && $program_stanza == *"apt-get source $source=$source_version"* ]] ||
        fail "the tarball's copyright file does not say that $title comes from $package $package_version, built from $source $source_version:"$'\n'"$program_stanza"
    echo "ok: the tarball's copyright file names $title, from $package $package_version, source $source $source_version"
done
# lintian's DEP-5 checks, on a source package of the tarball's files with this copyright file.
source_package=$unpacked/source/downunder-$version
mkdir -p "$source_package/debian/source"
cp -a "$top/." "$source_package/"
cp "$notices/copyright" "$source_package/debian/copyright"
cp "$source_dir/CHANGELOG" "$source_package/debian/changelog"
echo '3.0 (native)' >"$source_package/debian/source/format"
printf 'Source: downunder\nMaintainer: %s\n\nPackage: downunder\nArchitecture: any\nDescription: %s\n .\n' \
    "$(field Maintainer)" "$(field Description | head -n1)" >"$source_package/debian/control"
quietly "$unpacked/dpkg-source.log" "dpkg-source cannot make a source package of the tarball" \
    bash -c "cd '$unpacked/source' && dpkg-source -b 'downunder-$version'"
quietly "$unpacked/lintian-dep5.log" "lintian finds the tarball's copyright file wanting" \
    lintian --check-part debian/copyright/dep5 --fail-on error,warning "$unpacked/source/downunder_$version.dsc"
echo "ok: the tarball's copyright file is valid DEP-5, every license with its paragraph"

# The tarball's program needs no library, so that it runs on any Linux,
# whatever its C library: no interpreter (the dynamic linker) and no library
# named. A static PIE is fine, and better.
static="$top/bin/downunder"
headers=$(readelf -l -W "$static")
! grep -q INTERP <<<"$headers" || fail "the tarball's downunder asks for a dynamic linker:"$'\n'"$headers"
dynamic=$(readelf -d -W "$static")
! grep -q NEEDED <<<"$dynamic" || fail "the tarball's downunder needs libraries:"$'\n'"$dynamic"

# And it runs with nothing else around it, as the transcripts say: alone in
# an empty root here, under qemu-user with an empty folder as its system
# root for ARM.
alone="$unpacked/alone"
mkdir -p "$alone/root" "$alone/empty"
if [[ -z $emulator ]]; then
    cp "$static" "$alone/root/downunder"
    # By its full path (in /usr/sbin), whatever PATH the transcripts give it.
    chroot=$(PATH=$PATH:/usr/sbin:/sbin command -v chroot) || missing "chroot is not installed (Debian: coreutils)"
    if ((EUID == 0)); then
        run_alone="$chroot '$alone/root' /downunder"
    elif unshare -r true 2>/dev/null; then
        run_alone="$(command -v unshare) -r $chroot '$alone/root' /downunder"
    else
        missing "chroot needs root or user namespaces (unshare -r), and neither is here"
    fi
    where="alone in an empty root"
else
    run_alone="$(command -v "$emulator") -L '$alone/empty' '$static'"
    where="under $emulator with no system root"
fi
[[ -z $(ls -A "$alone/empty") && $(ls -A "$alone/root") == "$([[ -n $emulator ]] || echo downunder)" ]] ||
    fail "the program's root holds more than the program"
expect_transcripts "$transcript_tests" "$run_alone" "the tarball's downunder, $where,"

# The figures the docs give, English and Japanese, in step with what was built:
# this machine's Depends, its static program in KiB (on x86-64 in bytes too)
# and the .deb's program in KiB (x86-64). The static program's size is the
# C library's and the compiler's, so the docs give it for each Debian the
# test command runs on, and it must be one of them.
name=$architecture
[[ $architecture != amd64 ]] || name=x86-64
static_bytes=$(stat -c %s "$static")
dynamic_bytes=$(stat -c %s "$program")
kib() { echo $((($1 + 512) / 1024)); }
grouped() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; } # 744376: 744,376
depends_pattern=$(sed 's/[][().*+?^$|\\]/\\&/g' <<<"$depends")
for doc in "$source_dir/doc/packaging.md" "$source_dir/doc/packaging.ja.md"; do
    text=$(tr -s '\n ' '  ' <"$doc")
    grep -qE "$architecture[^\`]*(: | は )\`Depends: $depends_pattern\`" <<<"$text" ||
        fail "${doc##*/} does not give $architecture's Depends as $depends"
    grep -qE "($(kib "$static_bytes") KiB on $name|$name で $(kib "$static_bytes") KiB)" <<<"$text" ||
        fail "${doc##*/} does not give the static program on $name as $(kib "$static_bytes") KiB ($static_bytes bytes)"
    if [[ $architecture == amd64 ]]; then
        grep -qF "$(grouped "$static_bytes") " <<<"$text" ||
            fail "${doc##*/} does not give the static program on $name as $(grouped "$static_bytes") bytes"
        grep -qE "(the \.deb is $(kib "$dynamic_bytes") KiB on $name|動的なプログラムは $name で $(kib "$dynamic_bytes") KiB)" <<<"$text" ||
            fail "${doc##*/} does not give the .deb's program on $name as $(kib "$dynamic_bytes") KiB ($dynamic_bytes bytes)"
    fi
done
echo "ok: the docs give $architecture's Depends and sizes as built"

echo "ok: $(basename "$deb") ($(stat -c %s "$deb") bytes) and $(basename "$tarball") ($(stat -c %s "$tarball") bytes, its static program $(stat -c %s "$static") bytes, run $where)"
dpkg-deb -I "$deb"
sed 's/^/  /' <<<"$report"
