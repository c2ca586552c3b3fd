# Shared by the scripts that drive the Windows program under Wine (sourced, not run).
#
#   $wine        runs a Windows program in the project's Wine prefix (scripts/windows/wine,
#                which FONDARA_WINEPREFIX points elsewhere)
#   parar_wine   ends every process of that prefix and waits for them to be gone

wine="$raiz/scripts/windows/wine"

parar_wine() {
    local servidor
    servidor=$(command -v wineserver || true)
    [ -n "$servidor" ] || servidor=/usr/lib/wine/wineserver
    [ -x "$servidor" ] || return 0
    export WINEPREFIX=${FONDARA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/fondara/wine}
    "$servidor" -k >/dev/null 2>&1 || true
    "$servidor" -w >/dev/null 2>&1 || true
}
