# Shared by scripts/windows/dependencias and its recipes (sourced, not run).
#
# A recipe (scripts/windows/recetas/<nombre>) sets `fuente` to the Debian source package it builds
# from (empty when it needs none) and defines `construir`, which runs in an empty work folder with:
#   $src       the unpacked source (patched as Debian ships it)
#   $P         the prefix being filled
#   $HOST      the target triplet
#   $JOBS      parallel jobs
# and the helpers below. Its output goes to the library's log file.

HOST=x86_64-w64-mingw32
CC_WIN="$HOST-gcc-posix"
CXX_WIN="$HOST-g++-posix"

# GNU configure with the cross compilers (through ccache), then the given arguments.
configurar_autotools() {
    local dir=$1
    shift
    "$dir/configure" --host="$HOST" --build="$(gcc -dumpmachine)" --prefix="$P" \
        --disable-dependency-tracking \
        CC="ccache $CC_WIN" CXX="ccache $CXX_WIN" \
        AR="$HOST-ar" RANLIB="$HOST-ranlib" STRIP="$HOST-strip" NM="$HOST-nm" \
        DLLTOOL="$HOST-dlltool" OBJDUMP="$HOST-objdump" WINDRES="$HOST-windres" RC="$HOST-windres" \
        PKG_CONFIG=pkg-config CPPFLAGS="-I$P/include" LDFLAGS="-L$P/lib" \
        CFLAGS="-O2" CXXFLAGS="-O2" "$@"
}

make_instalar() {
    make -j"$JOBS" "$@"
    make install "$@"
}

# Meson with the generated cross file; shared libraries, release at -O2 as the autotools builds
# (meson's release means -O3, longer to compile for no gain we measure), no subproject downloads.
meson_instalar() {
    meson setup build "$src" --cross-file "$CRUCE_MESON" --prefix "$P" --libdir lib \
        --buildtype release -Doptimization=2 -Ddefault_library=shared --wrap-mode nodownload "$@"
    meson install -C build
}

# CMake with the project's toolchain file and ccache, Ninja, release.
cmake_instalar() {
    local dir=$1
    shift
    cmake -G Ninja -S "$dir" -B build -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DFONDARA_WINDOWS_PREFIJO="$P" -DCMAKE_INSTALL_PREFIX="$P" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
    cmake --build build -j "$JOBS"
    cmake --install build
}

# Writes $P/lib/pkgconfig/<nombre>.pc for a library installed by hand.
escribir_pc() {
    local nombre=$1 descripcion=$2 version=$3 libs=$4 cflags=${5:-}
    mkdir -p "$P/lib/pkgconfig"
    cat >"$P/lib/pkgconfig/$nombre.pc" <<EOF
prefix=$P
exec_prefix=\${prefix}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $nombre
Description: $descripcion
Version: $version
Libs: -L\${libdir} $libs
Cflags: -I\${includedir} $cflags
EOF
}
