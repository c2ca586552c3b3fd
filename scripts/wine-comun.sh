# Shared by the scripts that drive the Windows program under Wine (sourced, not run).
#
#   $wine        runs a Windows program in the project's Wine prefix (scripts/windows/wine,
#                which FONDARA_WINEPREFIX points elsewhere)
#   parar_wine   ends every process of that prefix and waits for them to be gone
#   esperar_wine waits until every process of that prefix has ended by itself

wine="$raiz/scripts/windows/wine"

# Runs the Wine server of the project's prefix with the given option.
servidor_wine() {
    local servidor
    servidor=$(command -v wineserver || true)
    [ -n "$servidor" ] || servidor=/usr/lib/wine/wineserver
    [ -x "$servidor" ] || return 0
    WINEPREFIX=${FONDARA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/fondara/wine} \
        "$servidor" "$1" >/dev/null 2>&1 || true
}

parar_wine() {
    servidor_wine -k
    servidor_wine -w
}

esperar_wine() { servidor_wine -w; }
