#pragma once
// Readers of bank statements and electronic invoices: each turns one file's bytes into the
// movements it proposes, or refuses the whole file with a Spanish message and proposes nothing.
// They touch neither the database nor the disk: the import screen reads the file, calls the
// reader of its format, and hands what comes back to duplicate detection.
//
// Every reader refuses files above LIMITE_ARCHIVO_IMPORTACION before parsing anything, stops
// with a refusal as soon as a file passes LIMITE_MOVIMIENTOS_IMPORTACION records, and answers
// an error (never a partial list) for a malformed record anywhere in the file. A statement
// reader holds no more than the file's text, the movements and a small working buffer: OFX in
// XML is streamed, not built into a tree.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logica/importacion_propuesta.hpp"

namespace logica {

// 50 MiB: ten years of a busy account as CSV or OFX take a few MiB.
inline constexpr std::size_t LIMITE_ARCHIVO_IMPORTACION = 50u * 1024u * 1024u;

// Records (movements, CSV rows) in one file, beyond which it is refused while being read: a
// decade of a busy account stays far below it, and memory stays bounded for any file.
inline constexpr std::size_t LIMITE_MOVIMIENTOS_IMPORTACION = 250'000;

// The description of a movement whose file gives it no text at all.
inline constexpr std::string_view DESCRIPCION_SIN_TEXTO = "Movimiento importado";

enum class FormatoImportacion { desconocido, ofx, qif, csv, cfdi };

// Guesses the format from the first bytes (OFX header, QIF "!" line, XML root element), and
// from the file name's extension when the bytes do not tell (".csv", ".txt" → CSV). A file it
// cannot place is `desconocido`; the screen then says so, or lets the user pick a reader.
FormatoImportacion detectar_formato(std::string_view bytes, std::string_view nombre_archivo);

// Order of day and month in dates written as two numbers and a year ("03/04/2024").
// `detectar` reads it from the whole file; the others are the user's answer when it cannot.
enum class OrdenFecha { detectar, dia_mes, mes_dia };

// One statement of an OFX file (STMTRS for a bank account, CCSTMTRS for a card): the account
// the file names for it and which of the file's movements are its own.
struct ExtractoOfx {
    std::string cuenta;     // ACCTID; "" when the statement names none
    std::string tipo;       // ACCTTYPE ("CHECKING", "SAVINGS", ...); "CREDITCARD" for a card
    std::size_t desde = 0;  // its movements: movimientos[desde, hasta)
    std::size_t hasta = 0;
    bool operator==(const ExtractoOfx&) const = default;
};

// What a reader answers. On success `error` is empty and `movimientos` holds every movement of
// the file in its order; otherwise `movimientos` is empty and `error` says why, in Spanish.
struct LecturaImportacion {
    std::vector<MovimientoPropuesto> movimientos;
    std::string error;
    // The file's dates read both ways (every one has day and month at most 12): `error` asks
    // the question; the caller asks the user and calls again with the chosen order.
    bool pide_orden_fecha = false;
    // Records that move no money (amount zero, or a CSV row with both amount cells empty),
    // left out of `movimientos`; the screen may mention them.
    std::size_t omitidos = 0;
    // CSV: the file's lines after the last movement that were left out as totals or balances
    // (no date, or a word where the date goes); the screen shows them as skipped.
    std::vector<std::size_t> lineas_finales_omitidas;
    // OFX: the statements of the file in its order; empty when it has none (movements alone).
    std::vector<ExtractoOfx> extractos;

    bool leida() const { return error.empty(); }
};

// OFX 1.x (SGML, closing tags optional) and OFX 2.x / QFX (XML): every STMTTRN of the file.
// DTPOSTED gives the date, the sign of TRNAMT the kind, NAME (else MEMO) the description, and
// FITID the reference. A file may hold several statements (a checking account and a card in
// one download): `extractos` tells them apart, and each movement carries its statement's
// account in `cuenta_archivo`.
LecturaImportacion leer_ofx(std::string_view bytes);

// QIF sections "!Type:Bank", "!Type:CCard", "!Type:Cash", "!Type:Oth A" and "!Type:Oth L":
// D date, T (else U) amount, P payee (else M memo), "^" closes each record. Other sections
// (categories, classes, accounts) are skipped. QIF has no reference.
LecturaImportacion leer_qif(std::string_view bytes, OrdenFecha orden = OrdenFecha::detectar);

// One CFDI 3.3 or 4.0 (elements of the SAT's cfd/3 or cfd/4 namespace, whatever their prefix):
// Fecha, Total, the issuer's Nombre (else RFC) and the UUID of the TimbreFiscalDigital, which
// becomes the reference in upper case. An invoice ("I") is proposed as an expense; a credit note
// ("E") and a payroll receipt ("N") as income; payment and transfer receipts ("P", "T") carry
// no amount to record and are refused. A total in another currency than MXN is converted with
// the invoice's TipoCambio and rounded to cents.
LecturaImportacion leer_cfdi(std::string_view bytes);

// ---- CSV, in two steps: read the table, then apply a column mapping the user confirmed ----

// The table of a CSV file, converted to UTF-8: the header, and every non-blank line after it as
// a row with exactly as many fields. The header is the first line of names followed by a dated
// row within the first ten lines (a title or account lines above it are skipped); a file that
// starts with data has none, and its columns are named "Columna 1", "Columna 2", ...
struct TablaCsv {
    std::vector<std::string> encabezado;
    std::vector<std::vector<std::string>> filas;
    std::vector<std::size_t> lineas;  // the file's line number where each row starts
    // Lines after the last row that hold no date and not as many fields as the header: the
    // totals some banks write in fewer cells. They are no rows; the mapping step lists them.
    std::vector<std::size_t> lineas_pie;
    char separador = ',';
};

struct LecturaTablaCsv {
    TablaCsv tabla;
    std::string error;  // empty when the table was read
    bool leida() const { return error.empty(); }
};

// Separator ",", ";" or tab (or the "sep=" line spreadsheets write), quoted fields with ""
// for a quote, line breaks inside quotes; UTF-8 with or without BOM, UTF-16 with BOM, else
// Windows-1252.
LecturaTablaCsv leer_tabla_csv(std::string_view bytes);

// Which column holds what (indexes into the header). The amount is either one signed column
// (`cantidad`) or two unsigned ones: `cargo` (money out) and `abono` (money in).
struct MapeoCsv {
    std::optional<std::size_t> fecha;
    std::optional<std::size_t> descripcion;  // none: every movement gets DESCRIPCION_SIN_TEXTO
    std::optional<std::size_t> cantidad;
    std::optional<std::size_t> cargo;
    std::optional<std::size_t> abono;
    OrdenFecha orden = OrdenFecha::detectar;
    // The one amount column writes expenses as positive numbers (card statements often do).
    bool signo_invertido = false;
    bool operator==(const MapeoCsv&) const = default;
};

// The mapping the header's names suggest (Spanish and English bank headings, accents and case
// ignored), completed from the columns' contents where the names do not tell. Columns it cannot
// place stay empty for the user to choose. Both functions below take the table as
// leer_tabla_csv made it; a table whose rows do not match its header gets an empty mapping and
// a refusal.
MapeoCsv proponer_mapeo_csv(const TablaCsv& tabla);

// The movements of the table under a mapping. Amounts are read with the decimal mark the whole
// column shows ("1.234,56" or "1,234.56"); a lone mark before exactly three digits in a column
// that shows nothing else is a thousands mark. Dates in the forms the whole column shows
// ("2024-12-31", "20241231", "31/12/2024", "12-31-24", "31.12.2024", "05/ENE/2024", a time
// after them ignored). Rows after the last dated one whose date cell is empty or holds a word
// ("Totales", "Saldo final") are totals, left out and listed in `lineas_finales_omitidas`; any
// other row without a valid date refuses the file.
LecturaImportacion aplicar_mapeo_csv(const TablaCsv& tabla, const MapeoCsv& mapeo);

// What the screen says about `lineas_finales_omitidas`: "Líneas finales omitidas (totales o
// saldos, sin fecha): 5, 6." ("" when there are none).
std::string aviso_lineas_omitidas(const LecturaImportacion& lectura);

// The header as a key for remembering a bank's mapping: each name trimmed, lower case, accents
// folded, inner blanks collapsed, joined by "|". Two files of the same export give the same key.
std::string clave_encabezado_csv(const TablaCsv& tabla);

// A mapping as a small JSON object to store, and back; nothing when the text is not one.
std::string mapeo_csv_a_texto(const MapeoCsv& mapeo);
std::optional<MapeoCsv> mapeo_csv_de_texto(std::string_view texto);

}  // namespace logica
