; The Windows installer: a per-user installation (no administrator rights) of the portable
; folder into %LOCALAPPDATA%\Programs\Fondara, where datos.db and config.ini beside the program
; stay writable. Built on Linux by makensis:
;
;   makensis -DVERSION=<version> -DCARPETA=<portable folder> -DSALIDA=<installer.exe> fondara.nsi
;
; The Start-menu shortcut carries the application id "Fondara" that Windows asks of a program
; before it shows its toast notifications. The uninstaller removes the program, the shortcut and
; the start-with-Windows value, and keeps the user's data unless asked to remove it too.

Unicode true
; A 64-bit installer for a 64-bit program (and for a Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

!define NOMBRE "Fondara Personales"
!define ID_APLICACION "Fondara"
!define CLAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Fondara"
!define CLAVE_RUN "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${NOMBRE}"
OutFile "${SALIDA}"
InstallDir "$LOCALAPPDATA\Programs\Fondara"
InstallDirRegKey HKCU "${CLAVE_DESINSTALAR}" "InstallLocation"
BrandingText "${NOMBRE} ${VERSION}"

!define MUI_ICON "${CARPETA}\resources\fondara.ico"
!define MUI_UNICON "${CARPETA}\resources\fondara.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\fondara.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir Fondara"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

; A shortcut whose application id is that of the program's notifications.
!macro ACCESO_DIRECTO ARCHIVO
    !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
    ${If} $0 P<> 0
        ${IShellLink::SetPath} $0 '("$INSTDIR\fondara.exe").r1'
        ${IShellLink::SetWorkingDirectory} $0 '("$INSTDIR").r2'
        ${IShellLink::SetIconLocation} $0 '("$INSTDIR\fondara.exe",0).r3'
        ${IShellLink::SetDescription} $0 '("${NOMBRE}").r3'
        ${If} $1 = 0
        ${AndIf} $2 = 0
            ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r1)'
            ${If} $1 P<> 0
                System::Call '*(&w16 "${ID_APLICACION}")p.r4'
                System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r2'
                System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p r4)p.r3'
                ${IPropertyStore::SetValue} $1 '($2,$3)'
                ${IPropertyStore::Commit} $1 ""
                System::Free $2
                System::Free $3
                System::Free $4
                ${IUnknown::Release} $1 ""
            ${EndIf}
            ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
            ${If} $1 P<> 0
                ${IPersistFile::Save} $1 '("${ARCHIVO}",1)'
                ${IUnknown::Release} $1 ""
            ${EndIf}
        ${EndIf}
        ${IUnknown::Release} $0 ""
    ${EndIf}
!macroend

Section "Fondara" SeccionPrograma
    SectionIn RO
    SetOutPath "$INSTDIR"
    ; An upgrade replaces the program's files; datos.db, config.ini and the backups are not
    ; part of the package and stay as they are.
    File /r "${CARPETA}\*.*"
    WriteUninstaller "$INSTDIR\desinstalar.exe"
    !insertmacro ACCESO_DIRECTO "$SMPROGRAMS\Fondara.lnk"
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayName" "${NOMBRE}"
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "Publisher" "Fondara"
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\fondara.exe"
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
    WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoModify" 1
    WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "un.Fondara" SeccionQuitarPrograma
    SectionIn RO
    ; The program may be running in the notification area.
    nsExec::Exec 'taskkill /IM fondara.exe /F'
    Delete "$SMPROGRAMS\Fondara.lnk"
    DeleteRegValue HKCU "${CLAVE_RUN}" "${NOMBRE}"
    DeleteRegKey HKCU "${CLAVE_DESINSTALAR}"
    Delete "$INSTDIR\fondara.exe"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\app_error.log"
    RMDir /r "$INSTDIR\lib"
    RMDir /r "$INSTDIR\resources"
    Delete "$INSTDIR\desinstalar.exe"
    ; Gone only when nothing of the user's is left in it.
    RMDir "$INSTDIR"
SectionEnd

Section /o "un.Borrar tambien mis datos (datos.db, config.ini y respaldos)" SeccionQuitarDatos
    Delete "$INSTDIR\datos.db"
    Delete "$INSTDIR\datos.db-journal"
    Delete "$INSTDIR\config.ini"
    RMDir /r "$INSTDIR\backups_automaticos"
    RMDir /r "$APPDATA\Fondara Personales"
    RMDir "$INSTDIR"
SectionEnd
