#pragma once
// The profile and data screen: the account's name and money totals, the data-exchange actions
// (PDF report, backup export and import, Excel workbook), the business settings, and the
// account's movements.

namespace app {

// Builds the screen into the content area.
void entrarPerfil();

// The screen's actions; each passes the signed-in account and reports through Dialogos.
void exportar_pdf_desde_perfil();
void exportar_backup_desde_perfil();
void importar_backup_desde_perfil();
void exportar_excel_desde_perfil();
void configurar_perfil();

}  // namespace app
