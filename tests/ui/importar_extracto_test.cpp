// The import screen under Xvfb, its files chosen through the scripted dialogs.
#include "app/importar_extracto.hpp"

#include <fstream>

#include "app/estado.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/importacion_registro.hpp"
#include "logica/movimientos.hpp"
#include "ui/libro.hpp"

namespace prueba {
namespace {

using app::app;

// Three movements of January 2025, two of them with the bank's reference.
const char* const kOfx =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
    "<BANKTRANLIST>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250103<TRNAMT>-350.75<FITID>F1<NAME>Panaderia\n"
    "</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20250115<TRNAMT>12500.00<FITID>F2<NAME>Nomina\n"
    "</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250120<TRNAMT>-99.90<FITID>F3<NAME>[exit 1] $x {\n"
    "</STMTTRN>\n"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// One download with a checking account and a card, both numbering their movements "1", "2".
const char* const kOfxDosCuentas =
    "OFXHEADER:100\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>MXN\n"
    "<BANKACCTFROM><BANKID>002<ACCTID>0001234<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>\n"
    "<STMTTRN><DTPOSTED>20250103<TRNAMT>-10<FITID>1<NAME>Luz</STMTTRN>\n"
    "<STMTTRN><DTPOSTED>20250104<TRNAMT>20<FITID>2<NAME>Abono</STMTTRN>\n"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1><CREDITCARDMSGSRSV1><CCSTMTTRNRS>\n"
    "<CCSTMTRS><CCACCTFROM><ACCTID>4111 **** 1111</CCACCTFROM><BANKTRANLIST>\n"
    "<STMTTRN><DTPOSTED>20250105<TRNAMT>-30<FITID>1<NAME>Cine</STMTTRN>\n"
    "<STMTTRN><DTPOSTED>20250106<TRNAMT>-40<FITID>2<NAME>Cena</STMTTRN>\n"
    "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";

// Builds a small invoice in which only the identifier, the issuer and the total vary. The values
// are inserted as they are, so they must not contain characters that XML needs escaped. The
// issuer's name is what the preview shows as the description.
std::string cfdi(const std::string& uuid, const std::string& emisor, const std::string& total) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
           "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"4.0\" "
           "Fecha=\"2025-02-14T10:22:31\" Total=\"" +
           total +
           "\" TipoDeComprobante=\"I\">\n"
           "<cfdi:Emisor Rfc=\"AAA010101AAA\" Nombre=\"" +
           emisor + "\"/>\n<cfdi:Complemento><tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\"" +
           uuid + "\"/></cfdi:Complemento>\n</cfdi:Comprobante>\n";
}

// Fixture for the import screen. A test writes a file, queues it as the answer of the file dialog,
// presses the screen's buttons, and then compares the preview table, the notice and the database.
class ImportarExtracto : public Libro {
  protected:
    std::filesystem::path archivo(const std::string& nombre, const std::string& contenido) {
        // Binary mode writes the bytes unchanged, including line ends and zero bytes. The stream
        // is a temporary, so it is closed and flushed at the end of the statement, before the path
        // is handed to the screen.
        auto ruta = base_ / nombre;
        std::ofstream(ruta, std::ios::binary) << contenido;
        return ruta;
    }
    void abrir() {
        app::importar_extracto();
        procesar();
    }
    void elegir(std::vector<std::filesystem::path> rutas) {
        // The answer has to be queued before the press, because the dialog takes it while the
        // button's command is running.
        dialogos_->respuestas_archivos.push_back(std::move(rutas));
        pulsar_en("Elegir archivos");
        procesar();
    }
    tk::Widget tabla() { return primero("Treeview"); }
    std::vector<std::string> celdas(const std::string& col) { return columna(tabla(), col); }
    // Finds the result notice by its wording among all labels. It returns an empty text when there
    // is none, so a missing notice fails the comparison instead of passing unnoticed.
    std::string alerta() {
        for (const auto& label : de_clase("Label")) {
            std::string t = texto(label);
            if (t.find("movimientos importados") != std::string::npos) {
                return t;
            }
        }
        return "";
    }
    // The wallet selector of each statement, in their order.
    std::vector<tk::Widget> carteras_extractos() {
        std::vector<tk::Widget> listas;
        for (const auto& lista : de_clase("TCombobox")) {
            // Only the selectors of the statements offer "No importar", which is what tells them
            // apart from the general wallet selector.
            if (lista.cget("-values").find("No importar") != std::string::npos) {
                listas.push_back(lista);
            }
        }
        return listas;
    }
    void elegir_cartera(const tk::Widget& lista, const std::string& opcion) {
        // The options are one Tcl list; splitting it as such keeps names and balances with spaces
        // in one piece.
        auto opciones = tk::Obj(lista.cget("-values")).elementos();
        for (std::size_t i = 0; i < opciones.size(); ++i) {
            // Compared by prefix because an option carries the balance after the wallet's name, as
            // in "Efectivo · $12,049.35".
            if (opciones[i].texto().starts_with(opcion)) {
                lista.llamar({"current", static_cast<std::int64_t>(i)});
                // Setting the current option from code does not raise the selection event in Tk,
                // so it is sent by hand; without it the screen would not learn of the change.
                despachar(lista, "<<ComboboxSelected>>");
                procesar();
                return;
            }
        }
        ADD_FAILURE() << "no hay opcion " << opcion;
    }
    std::int64_t en_cartera(const std::string& nombre) {
        return contar(
            "SELECT COUNT(*) FROM movimientos m JOIN carteras c ON c.id = m.cartera_id "
            "WHERE c.nombre = %s",
            {nombre});
    }
    // Rows are identified as "f" plus their position counted from 0, so {0, 2} selects "f0" and
    // "f2". Any previous selection is replaced.
    void elegir_filas(const std::vector<int>& filas) {
        std::vector<tk::Obj> ids;
        for (int f : filas) {
            ids.emplace_back("f" + std::to_string(f));
        }
        tabla().llamar({"selection", "set", tk::Obj::lista(ids)});
    }
};

TEST_F(ImportarExtracto, ElHistorialLaAbreYElMismoArchivoDosVecesNoImportaNada) {
    app().shell.NAV_BUTTONS.at(3).llamar({"invoke"});
    procesar();
    pulsar_en("Importar extracto");
    procesar();
    ASSERT_TRUE(muestra("Importar extracto"));
    auto ofx = archivo("enero.ofx", kOfx);
    elegir({ofx});
    // The third description is full of characters with a meaning in Tcl. It must arrive as plain
    // text, neither evaluated nor breaking the list of values.
    EXPECT_EQ(celdas("descripcion"),
              (std::vector<std::string>{"Panaderia", "Nomina", "[exit 1] $x {"}));
    EXPECT_EQ(celdas("marca"), (std::vector<std::string>{"☑", "☑", "☑"}));
    EXPECT_EQ(celdas("tipo"), (std::vector<std::string>{"egreso", "ingreso", "egreso"}));
    // One statement: one wallet for all of it, and no column telling statements apart.
    EXPECT_FALSE(muestra("Extractos del archivo"));
    EXPECT_EQ(tabla().cget("-displaycolumns").find("extracto"), std::string::npos);
    pulsar_en("Importar");
    procesar();
    EXPECT_EQ(alerta(), "3 movimientos importados, 0 duplicados omitidos");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE fecha = '2025-01-15 00:00:00' "
                     "AND tipo = 'ingreso' AND cantidad = 12500"),
              1);
    // A finished import empties the preview, so the same rows cannot be sent again by a second
    // press.
    EXPECT_TRUE(celdas("fecha").empty());
    // The wallet selector shows the balance the import left.
    EXPECT_EQ(primero("TCombobox").llamar({"get"}).texto(), "Efectivo · $12,049.35");

    // The three movements are now known, so none reaches the table. They appear only in the
    // summary, and importing still reports them as 3 duplicates left out.
    elegir({ofx});
    EXPECT_TRUE(celdas("fecha").empty());
    EXPECT_TRUE(
        muestra("0 filas, 0 marcadas para importar · 0 posibles duplicados · 3 ya "
                "importados o repetidos (se omitirán)"));
    pulsar_en("Importar");
    procesar();
    EXPECT_EQ(alerta(), "0 movimientos importados, 3 duplicados omitidos");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos"), 3);
}

TEST_F(ImportarExtracto, LasCifrasSeVenEnterasYLasDescripcionesLargasLlevanPuntos) {
    const std::string largo = "Transferencia bancaria recibida de la empresa del mes de enero";
    auto ofx = archivo(
        "grande.ofx",
        "OFXHEADER:100\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n"
        "<STMTTRN><DTPOSTED>20250103<TRNAMT>-999999999999.99<FITID>G1<NAME>" +
            largo +
            "</STMTTRN>\n"
            "<STMTTRN><DTPOSTED>20250115<TRNAMT>999999999949.50<FITID>G2<NAME>Nomina</STMTTRN>\n"
            "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    tk::Obj cuerpo = estilos::fuente("cuerpo");
    tk::Obj negrita = estilos::fuente("cuerpo_bold");
    // Widths are measured in pixels with the fonts the screen uses, so the checks do not depend on
    // which fonts the machine has.
    auto mide = [&](const tk::Obj& fuente, const std::string& texto) {
        return std::stoi(tk().llamar({"font", "measure", fuente, texto}).texto());
    };
    for (const char* geometria : {"1000x650", "960x620"}) {
        tk().llamar({"wm", "geometry", ".", geometria});
        // Opened again for each window size, so that the columns are laid out for that size.
        // Nothing is imported in between, so the same file gives the same rows both times.
        abrir();
        elegir({ofx});
        tk::Widget t = tabla();
        std::string fila = t.llamar({"children", ""}).elementos().at(0).texto();
        std::string cantidad = t.llamar({"set", fila, "cantidad"}).texto();
        // The amount in the file is negative but is shown without a sign, since the type column
        // already says it is an expense.
        ASSERT_EQ(cantidad, "$999,999,999,999.99") << geometria;
        EXPECT_GT(std::stoi(t.llamar({"column", "cantidad", "-width"}).texto()),
                  mide(cuerpo, cantidad))
            << geometria;
        int suma = 0;
        for (const tk::Obj& c : tk::Obj(t.cget("-displaycolumns")).elementos()) {
            int ancho = std::stoi(t.llamar({"column", c, "-width"}).texto());
            std::string encabezado = t.llamar({"heading", c, "-text"}).texto();
            // A heading needs its own text in bold plus the padding on both sides; anything
            // narrower would cut it.
            EXPECT_GE(ancho, mide(negrita, encabezado) + 2 * estilos::ESPACIO_ENCABEZADO)
                << geometria << " " << encabezado;
            suma += ancho;
        }
        std::string descripcion = t.llamar({"set", fila, "descripcion"}).texto();
        EXPECT_TRUE(descripcion.ends_with("…")) << geometria << " " << descripcion;
        // The cell holds only the shortened text, so the full description has to be obtained
        // through valor_completo.
        EXPECT_EQ(app::valor_completo(t, fila, "descripcion"), largo);
        // Wider than the table: it scrolls sideways rather than cut a column.
        if (suma > t.winfo("width")) {
            // xview gives the visible part as two fractions, start and end. An end below 1.0 means
            // there are columns further to the right that can be scrolled to.
            EXPECT_LT(std::stod(t.llamar({"xview"}).elementos().at(1).texto()), 1.0) << geometria;
        }
    }
}

TEST_F(ImportarExtracto, CsvConColumnasPosibleDuplicadoMarcadoYMapeoRecordado) {
    ASSERT_TRUE(logica::egreso1(45.2, cuenta_, "Luz", "a mano", std::nullopt));
    // It is the only movement so far, so no condition is needed. The date is set one day after the
    // first row of the file, with the same amount of 45.20, to make that row a possible duplicate.
    ejecutar("UPDATE movimientos SET fecha = '2025-01-03 09:00:00'");
    // A semicolon separates the columns, the comma marks decimals and the point thousands, so
    // "1.850,00" is 1850. The day 31 in the second row can only be read day first, and 02/01 is
    // then 2 January.
    const std::string csv =
        "Fecha;Concepto;Cargo;Abono\n"
        "02/01/2025;Recibo luz enero;45,20;\n"
        "31/01/2025;Nómina enero;;1.850,00\n";
    abrir();
    elegir({archivo("banco.csv", csv)});
    ASSERT_TRUE(muestra("Columnas del archivo CSV"));
    // A possible duplicate stays in the table but starts unticked, unlike a certain one, which is
    // removed. A similar movement may be a real second purchase, so the decision is the user's.
    EXPECT_EQ(celdas("marca"), (std::vector<std::string>{"☐", "☑"}));
    EXPECT_EQ(celdas("duplicado").front(), "Posible: 2025-01-03 Luz");
    EXPECT_EQ(celdas("cantidad"), (std::vector<std::string>{"$45.20", "$1,850.00"}));
    // The user ticks the possible duplicate: it is imported too.
    elegir_filas({0});
    pulsar_en("Marcar / desmarcar");
    EXPECT_EQ(celdas("marca").front(), "☑");
    pulsar_en("Importar");
    procesar();
    EXPECT_EQ(alerta(), "2 movimientos importados, 0 duplicados omitidos");
    // Two rows of 45.2: the one entered by hand and the imported one. The first is neither
    // replaced nor merged.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE cantidad = 45.2"), 2);
    // The confirmed columns are kept for the next file with the same header.
    logica::TablaCsv tabla = logica::leer_tabla_csv(csv).tabla;
    EXPECT_TRUE(
        logica::mapeo_csv_recordado(cuenta_, logica::clave_encabezado_csv(tabla)).has_value());
}

// The totals line a bank writes at the end is left out, and the screen says which it was.
TEST_F(ImportarExtracto, CsvConLineaDeTotalesLaOmiteYLoDice) {
    // The last line has amounts in both columns but no date. It is the fourth line counting the
    // header, which is the number the notice gives.
    const std::string csv =
        "Fecha;Concepto;Cargo;Abono\n"
        "20/01/2025;Recibo luz enero;45,20;\n"
        "31/01/2025;Nómina enero;;1.850,00\n"
        "Totales;;45,20;1.850,00\n";
    abrir();
    elegir({archivo("banco.csv", csv)});
    EXPECT_EQ(celdas("cantidad"), (std::vector<std::string>{"$45.20", "$1,850.00"}));
    EXPECT_TRUE(muestra("Líneas finales omitidas (totales o saldos, sin fecha): 4."));
}

TEST_F(ImportarExtracto, ElMapeoRecordadoSeUsaConLaMismaCabecera) {
    const std::string csv = "Fecha,Concepto,Importe\n2025-01-02,Tarjeta,45.20\n";
    logica::TablaCsv tabla = logica::leer_tabla_csv(csv).tabla;
    logica::MapeoCsv mapeo = logica::proponer_mapeo_csv(tabla);
    // The mapping is stored before the screen opens, as if an earlier import had confirmed it, so
    // the file must pick it up by its header alone.
    mapeo.signo_invertido = true;  // this card writes its expenses as positive amounts
    ASSERT_TRUE(logica::recordar_mapeo_csv(cuenta_, logica::clave_encabezado_csv(tabla),
                                           logica::mapeo_csv_a_texto(mapeo)));
    abrir();
    elegir({archivo("tarjeta.csv", csv)});
    // Without the remembered sign a positive amount would be an income.
    EXPECT_EQ(celdas("tipo"), (std::vector<std::string>{"egreso"}));
    // The box for the inverted sign must be ticked too, so that the controls agree with the
    // preview. Its state is read from the Tcl variable linked to it.
    EXPECT_EQ(tk().llamar({"set", primero("Checkbutton").cget("-variable")}).texto(), "1");
}

TEST_F(ImportarExtracto, VariasFacturasALaVezYUnaPasadaAIngreso) {
    abrir();
    // The three files go in a single choice. The broken one is reported by name in an error, and
    // the other two still reach the preview in the order they were chosen.
    elegir(
        {archivo("a.xml", cfdi("11111111-2222-3333-4444-555555555555", "Papeleria Sol", "116.00")),
         archivo("b.xml", cfdi("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", "Abarrotes Luna", "58.50")),
         archivo("roto.xml", "<cfdi:Comprobante")});
    EXPECT_EQ(dialogos_->ultimo().clase, "error");
    EXPECT_NE(dialogos_->ultimo().texto.find("roto.xml"), std::string::npos);
    EXPECT_EQ(celdas("descripcion"), (std::vector<std::string>{"Papeleria Sol", "Abarrotes Luna"}));
    // The second invoice, of 58.50, is switched to income. Only the selected row changes, and the
    // stored movement must keep the new type.
    elegir_filas({1});
    pulsar_en("Cambiar tipo");
    EXPECT_EQ(celdas("tipo"), (std::vector<std::string>{"egreso", "ingreso"}));
    pulsar_en("Importar");
    procesar();
    EXPECT_EQ(alerta(), "2 movimientos importados, 0 duplicados omitidos");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE tipo = 'ingreso' AND cantidad = 58.5"),
              1);
}

TEST_F(ImportarExtracto, QifAmbiguoPreguntaElOrdenDeLasFechas) {
    abrir();
    // Both parts of 01/02/2025 could be the month, so the file alone cannot settle the order. The
    // answer is queued first because the question comes while the file is being loaded.
    dialogos_->respuestas_si_no.push_back(true);  // day first
    elegir({archivo("a.qif", "!Type:Bank\nD01/02/2025\nT-100.00\nPCine\n^\n")});
    EXPECT_EQ(dialogos_->mostrados.at(1).clase, "si_no");
    // Day first gives 1 February; month first would have given 2 January.
    EXPECT_EQ(celdas("fecha"), (std::vector<std::string>{"2025-02-01"}));
}

TEST_F(ImportarExtracto, ArchivoIlegibleYRechazoDeLaCarteraNoCambianNada) {
    abrir();
    // The length is given because the data starts with a zero byte; built from the literal alone,
    // the string would be empty.
    elegir({archivo("nada.bin", std::string("\x00\x01\x02", 3))});
    EXPECT_EQ(dialogos_->ultimo().clase, "error");
    EXPECT_TRUE(celdas("fecha").empty());
    elegir({archivo("enero.ofx", kOfx)});
    // Done after the preview is ready, so the wallet chosen on screen is no longer valid when the
    // import runs. The import has to check it again and write nothing.
    ejecutar("UPDATE carteras SET activa = 0");  // the wallet goes away before the import
    pulsar_en("Importar");
    procesar();
    EXPECT_EQ(dialogos_->ultimo(), (tk::DialogoMostrado{"error", "Importar extracto",
                                                        "La cartera elegida no es valida."}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos"), 0);
}

TEST_F(ImportarExtracto, EspacioEnLaTablaMarcaYDesmarca) {
    abrir();
    elegir({archivo("enero.ofx", kOfx)});
    // The first and third rows are selected, so one key press must toggle both and leave the
    // middle one ticked.
    elegir_filas({0, 2});
    despachar(tabla(), "<space>");
    procesar();
    EXPECT_EQ(celdas("marca"), (std::vector<std::string>{"☐", "☑", "☐"}));
    pulsar_en("Importar");
    procesar();
    // The two unticked rows are not counted as duplicates; only the imported one appears in the
    // notice.
    EXPECT_EQ(alerta(), "1 movimientos importados, 0 duplicados omitidos");
}

// Each statement of the file is shown with the wallet it goes into, and may be left out; the
// references of one account never hide the other's rows.
TEST_F(ImportarExtracto, ArchivoConDosCuentasLlevaCadaExtractoASuCartera) {
    // Created before the screen opens, so that a credit wallet is on offer when the card's
    // statement is given its default.
    ASSERT_TRUE(logica::crear_cartera(cuenta_, "Tarjeta", "credito"));
    abrir();
    auto ofx = archivo("descarga.ofx", kOfxDosCuentas);
    elegir({ofx});
    EXPECT_TRUE(muestra("Extractos del archivo"));
    EXPECT_TRUE(muestra("1. Cuenta 0001234 · cheques"));
    EXPECT_TRUE(muestra("2. Cuenta 4111 **** 1111 · tarjeta de crédito"));
    EXPECT_TRUE(muestra("2 movimientos · 2 marcados · 0 ya importados"));
    EXPECT_EQ(celdas("descripcion"), (std::vector<std::string>{"Luz", "Abono", "Cine", "Cena"}));
    EXPECT_EQ(celdas("extracto"), (std::vector<std::string>{"1", "1", "2", "2"}));
    EXPECT_NE(tabla().cget("-displaycolumns").find("extracto"), std::string::npos);
    // Every row has a statement: the wallet selector above them has nothing to take.
    tk::Widget general = primero("TCombobox");
    // Tk reports an empty manager for a widget that is not laid out, so this shows that the frame
    // around the general selector is hidden. It is not destroyed, which lets the same handle be
    // used again at the end.
    EXPECT_EQ(
        tk().llamar({"winfo", "manager", tk().llamar({"winfo", "parent", general.ruta()})}).texto(),
        "");
    auto listas = carteras_extractos();
    // An ASSERT because the next lines index both selectors.
    ASSERT_EQ(listas.size(), 2u);
    // The card goes into the credit wallet, the checking account into the first one.
    EXPECT_TRUE(listas[0].llamar({"get"}).texto().starts_with("Efectivo"));
    EXPECT_TRUE(listas[1].llamar({"get"}).texto().starts_with("Tarjeta"));

    // The card left out this time: its rows leave the preview.
    elegir_cartera(listas[1], "No importar");
    EXPECT_EQ(celdas("descripcion"), (std::vector<std::string>{"Luz", "Abono"}));
    EXPECT_TRUE(muestra("2 movimientos · no se importará"));
    pulsar_en("Importar");
    // The card's two rows were excluded by choice, so they count neither as imported nor as
    // duplicates.
    EXPECT_EQ(alerta(), "2 movimientos importados, 0 duplicados omitidos");
    EXPECT_EQ(en_cartera("Efectivo"), 2);

    // The same download again: the checking account's rows are known, the card's are not,
    // although they carry the same "1" and "2".
    elegir({ofx});
    // Leaving the card out applied only to that import: choosing the file again brings its rows
    // back ticked, while the two of the checking account are recognised and dropped.
    EXPECT_EQ(celdas("descripcion"), (std::vector<std::string>{"Cine", "Cena"}));
    EXPECT_TRUE(muestra("2 movimientos · 0 marcados · 2 ya importados"));
    EXPECT_TRUE(muestra("2 movimientos · 2 marcados · 0 ya importados"));
    pulsar_en("Importar");
    EXPECT_EQ(alerta(), "2 movimientos importados, 2 duplicados omitidos");
    EXPECT_EQ(en_cartera("Tarjeta"), 2);
    // The card's 30 and 40 add up to 70: amounts are stored without a sign, and the type tells
    // expenses from incomes.
    EXPECT_EQ(contar("SELECT SUM(cantidad) FROM movimientos WHERE cartera_id = (SELECT id FROM "
                     "carteras WHERE nombre = 'Tarjeta')"),
              70);

    // And once more: nothing of either account is new.
    elegir({ofx});
    EXPECT_TRUE(celdas("fecha").empty());
    EXPECT_TRUE(
        muestra("0 filas, 0 marcadas para importar · 0 posibles duplicados · 4 ya "
                "importados o repetidos (se omitirán)"));
    pulsar_en("Importar");
    EXPECT_EQ(alerta(), "0 movimientos importados, 4 duplicados omitidos");
    // Four movements after three imports of the same file: two from the checking account and two
    // from the card, none repeated.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos"), 4);
    // After an import the screen is back to its single wallet selector.
    EXPECT_TRUE(carteras_extractos().empty());
    EXPECT_NE(
        tk().llamar({"winfo", "manager", tk().llamar({"winfo", "parent", general.ruta()})}).texto(),
        "");
}

}  // namespace
}  // namespace prueba
