/*
 * Sample statements in OFX and QIF and CFDI invoices are read and compared with the exact
 * movements expected. A reader takes the bytes of a file and returns everything in one result:
 * movements, omitted count, statements, error, and whether the order of the dates must be asked.
 * Further tests cover choosing the format from content and name, the limits on size and number of
 * movements, and a long table of broken files. That table also runs the CSV chain, so the refusals
 * common to all formats are checked in one place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "core/importacion_lectores_muestras.hpp"
#include "logica/importacion_lectores.hpp"

namespace {

using logica::FormatoImportacion;
using logica::LecturaImportacion;
using logica::OrdenFecha;
using muestras::espera_rechazo;
using muestras::leer;
using muestras::mov;
using Lista = std::vector<logica::MovimientoPropuesto>;

TEST(ImportacionLectores, OfxSgmlEnWindows1252SinEtiquetasDeCierre) {
    // Accounts are kept as text: as a number this one would lose its leading zeros. It appears in
    // every movement, since each carries the account of its statement.
    const char* const kCuenta = "0000111122223333";
    auto l = logica::leer_ofx(leer("extracto_ofx1.ofx"));
    ASSERT_TRUE(l.leida()) << l.error;
    // The fifth value is the bank's own identifier of the movement. Amounts are positive, with the
    // direction given only by the type.
    EXPECT_EQ(l.movimientos,
              (Lista{mov("2025-01-03", "Panadería La Espiga", 350.75, "egreso", "F0001", kCuenta),
                     mov("2025-01-15", "Nómina quincena", 12500, "ingreso", "F0002", kCuenta),
                     mov("2025-01-20", "Farmacia & Salud", 89.90, "egreso", "F0003", kCuenta),
                     mov("2025-01-31", "Comisión por manejo de cuenta", 15, "egreso", "F0004",
                         kCuenta)}));
}

TEST(ImportacionLectores, OfxXmlDeTarjetaOmiteLoQueNoMueveDinero) {
    const char* const kTarjeta = "4000000000000002";
    auto l = logica::leer_ofx(leer("tarjeta_ofx2.qfx"));
    ASSERT_TRUE(l.leida()) << l.error;
    // The first two movements share description and amount and differ in date and identifier. Both
    // must be kept, as the reader does not merge repeated purchases.
    EXPECT_EQ(
        l.movimientos,
        (Lista{
            mov("2025-02-04", "Supermercado Núñez", 1234.50, "egreso", "QFX-2025-0001", kTarjeta),
            mov("2025-02-11", "Supermercado Núñez", 1234.50, "egreso", "QFX-2025-0002", kTarjeta),
            mov("2025-02-20", "Pago recibido, gracias", 3000, "ingreso", "QFX-2025-0003",
                kTarjeta)}));
    // An entry that moves no money is counted, so it does not vanish without a trace.
    EXPECT_EQ(l.omitidos, 1u);
}

// One download with a checking account and a card, both numbering their movements from 1:
// each statement comes with its account and its own movements, in either form of OFX.
TEST(ImportacionLectores, OfxConDosCuentasDistingueSusExtractos) {
    // The identifiers 1 and 2 appear in both statements, so only the account tells those movements
    // apart. Here the value tags have no closing tag, while the groups around them do.
    const std::string sgml =
        "OFXHEADER:100\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>MXN\n"
        "<BANKACCTFROM><BANKID>002<ACCTID>0001234<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
        "<BANKTRANLIST><STMTTRN><DTPOSTED>20250103<TRNAMT>-10<FITID>1<NAME>Luz</STMTTRN>\n"
        "<STMTTRN><DTPOSTED>20250104<TRNAMT>20<FITID>2<NAME>Abono</STMTTRN></BANKTRANLIST>\n"
        "</STMTRS></STMTTRNRS></BANKMSGSRSV1><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS>\n"
        "<CCACCTFROM><ACCTID>4111 **** 1111</CCACCTFROM><BANKTRANLIST>\n"
        "<STMTTRN><DTPOSTED>20250105<TRNAMT>-30<FITID>1<NAME>Cine</STMTTRN>\n"
        "<STMTTRN><DTPOSTED>20250106<TRNAMT>-40<FITID>2<NAME>Cena</STMTTRN></BANKTRANLIST>\n"
        "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
    // Building the XML from the same text guarantees that both forms say the same. The copy starts
    // at <OFX> because the plain header line has no place in XML.
    std::string xml = "<?xml version=\"1.0\"?>\n";
    // The same statements in XML: every leaf closed.
    for (std::size_t i = sgml.find("<OFX>"); i < sgml.size();) {
        // Each turn takes one tag and the text up to the next one. A tag followed by text is a
        // value and gets closed: "<BANKID>002" becomes "<BANKID>002</BANKID>". Group tags, opening
        // or closing, have no text and are copied as they are.
        std::size_t fin = sgml.find('>', i);
        std::string etiqueta = sgml.substr(i + 1, fin - i - 1);
        std::size_t siguiente = sgml.find('<', fin);
        // After the last tag there is no next '<', and the huge length that results is cut by
        // substr at the end of the text.
        std::string valor = sgml.substr(fin + 1, siguiente - fin - 1);
        // The line breaks belong to the layout. Left in place, one after a group tag would look
        // like a value and the group would be closed at once.
        if (!valor.empty() && valor.back() == '\n') {
            valor.pop_back();
        }
        xml += "<" + etiqueta + ">" + valor;
        if (!valor.empty()) {
            xml += "</" + etiqueta + ">";
        }
        // When no tag is left, the index jumps to the end and the loop finishes.
        i = siguiente == std::string::npos ? sgml.size() : siguiente;
    }
    // Each movement carries its statement's account.
    const Lista movimientos = {mov("2025-01-03", "Luz", 10, "egreso", "1", "0001234"),
                               mov("2025-01-04", "Abono", 20, "ingreso", "2", "0001234"),
                               mov("2025-01-05", "Cine", 30, "egreso", "1", "4111 **** 1111"),
                               mov("2025-01-06", "Cena", 40, "egreso", "2", "4111 **** 1111")};
    // The two numbers are positions in the list of movements, the second one exclusive: 0 to 2 is
    // the checking account and 2 to 4 the card. The card has no account type in the file, so its
    // kind comes from the statement that holds it.
    const std::vector<logica::ExtractoOfx> extractos = {{"0001234", "CHECKING", 0, 2},
                                                        {"4111 **** 1111", "CREDITCARD", 2, 4}};
    for (const std::string& archivo : {sgml, xml}) {
        auto l = logica::leer_ofx(archivo);
        ASSERT_TRUE(l.leida()) << l.error << "\n" << archivo;
        EXPECT_EQ(l.movimientos, movimientos);
        // Comparing the ranges as well catches movements that are right in themselves but assigned
        // to the wrong statement.
        EXPECT_EQ(l.extractos, extractos);
    }
    // A file of movements without a statement around them has none.
    EXPECT_TRUE(logica::leer_ofx("<OFX><STMTTRN><DTPOSTED>20250103<TRNAMT>-1</STMTTRN></OFX>")
                    .extractos.empty());
}

TEST(ImportacionLectores, QifLeeElOrdenDeLasFechasDeTodoElArchivo) {
    auto mdy = logica::leer_qif(leer("cuenta_mdy.qif"));
    ASSERT_TRUE(mdy.leida()) << mdy.error;
    // 28 and 31 December can be read in one way only, and the order they reveal also applies to 2
    // January, which alone would be ambiguous.
    EXPECT_EQ(mdy.movimientos,
              (Lista{mov("2024-12-28", "Renta diciembre", 1250, "egreso"),
                     mov("2024-12-31", "Depósito aguinaldo", 2500.50, "ingreso"),
                     mov("2025-01-02", "Café sin beneficiario", 75.25, "egreso")}));

    // Windows-1252, a card section among account and category sections, decimal comma.
    auto dmy = logica::leer_qif(leer("tarjeta_dmy.qif"));
    ASSERT_TRUE(dmy.leida()) << dmy.error;
    EXPECT_EQ(dmy.movimientos, (Lista{mov("2025-01-31", "Librería", 1234.56, "egreso"),
                                      mov("2025-02-05", "Gasolinera", 80, "egreso")}));
}

TEST(ImportacionLectores, QifAmbiguoPideElOrdenYLoRespeta) {
    const std::string bytes = leer("ambiguo.qif");
    auto pregunta = logica::leer_qif(bytes);
    EXPECT_TRUE(pregunta.pide_orden_fecha);
    espera_rechazo(pregunta, "día/mes o como mes/día", "sin orden");

    // The order passed in replaces the detection, so the same bytes give 1 February here and 2
    // January below, and no question is asked.
    auto dia_mes = logica::leer_qif(bytes, OrdenFecha::dia_mes);
    EXPECT_EQ(dia_mes.movimientos, (Lista{mov("2025-02-01", "Cine", 100, "egreso"),
                                          mov("2025-04-03", "Reembolso", 250, "ingreso")}));
    auto mes_dia = logica::leer_qif(bytes, OrdenFecha::mes_dia);
    EXPECT_EQ(mes_dia.movimientos, (Lista{mov("2025-01-02", "Cine", 100, "egreso"),
                                          mov("2025-03-04", "Reembolso", 250, "ingreso")}));
    // When every day equals its month the order does not matter, and nothing is asked.
    auto igual = logica::leer_qif("!Type:Bank\nD03/03/2025\nT-5\nPPan\n^\n");
    EXPECT_EQ(igual.movimientos, (Lista{mov("2025-03-03", "Pan", 5, "egreso")}));
}

TEST(ImportacionLectores, CfdiPorEspacioDeNombresConCualquierPrefijo) {
    auto factura = logica::leer_cfdi(leer("factura_cfdi40.xml"));
    ASSERT_TRUE(factura.leida()) << factura.error;
    // The last value is the invoice's fiscal UUID. The sample writes it in lower case and it comes
    // out in upper case, so the same invoice has the same reference however it was written.
    EXPECT_EQ(factura.movimientos, (Lista{mov("2025-02-14", "DISTRIBUIDORA DE PRUEBA", 1160,
                                              "egreso", "6F3C1A2E-8B4D-4E5F-9A10-1B2C3D4E5F60")}));
    // Version 3.3 under other prefixes; a credit note is money back; no issuer name: its RFC.
    auto nota = logica::leer_cfdi(leer("nota_credito_cfdi33.xml"));
    ASSERT_TRUE(nota.leida()) << nota.error;
    EXPECT_EQ(nota.movimientos, (Lista{mov("2023-11-30", "RFC BBB020202BBB", 580, "ingreso",
                                           "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")}));
    // An invoice in dollars is recorded in pesos at its own exchange rate.
    std::string dolares = leer("factura_cfdi40.xml");
    // The 12 is the length of Moneda="MXN", so the currency is swapped and the exchange rate added
    // in the same place. If the sample lost that text, find would fail and replace would throw.
    dolares.replace(dolares.find("Moneda=\"MXN\""), 12, "Moneda=\"USD\" TipoCambio=\"17.2513\"");
    auto en_dolares = logica::leer_cfdi(dolares);
    ASSERT_TRUE(en_dolares.leida()) << en_dolares.error;
    // Exact equality works because the converted amount is rounded to cents.
    EXPECT_EQ(en_dolares.movimientos[0].cantidad, 20011.51);  // 1160 × 17.2513 = 20011.508
}

TEST(ImportacionLectores, DetectaElFormatoPorElContenidoYLuegoPorLaExtension) {
    // Names contradict the content on purpose in the first cases, and the content wins. Only when
    // it says nothing does the extension decide, in capitals or not, and it is taken from the last
    // part of the path: the ".csv" of a folder does not count. A ZIP signature with an .xlsx name
    // stays unknown.
    const struct {
        std::string bytes;
        const char* nombre;
        FormatoImportacion formato;
    } casos[] = {
        {leer("extracto_ofx1.ofx"), "x.dat", FormatoImportacion::ofx},
        {leer("tarjeta_ofx2.qfx"), "x.xml", FormatoImportacion::ofx},
        {"<OFX><BANKMSGSRSV1>", "sin_extension", FormatoImportacion::ofx},
        {leer("cuenta_mdy.qif"), "x.txt", FormatoImportacion::qif},
        {leer("tarjeta_dmy.qif"), "x", FormatoImportacion::qif},
        {leer("factura_cfdi40.xml"), "x.txt", FormatoImportacion::cfdi},
        {leer("nota_credito_cfdi33.xml"), "x", FormatoImportacion::cfdi},
        {leer("banco_eu.csv"), "movimientos.CSV", FormatoImportacion::csv},
        {"a;b\n1;2\n", "/ruta.con.puntos/extracto.txt", FormatoImportacion::csv},
        {"cualquier cosa", "extracto.QFX", FormatoImportacion::ofx},
        {"cualquier cosa", "lista.qif", FormatoImportacion::qif},
        {"PK\x03\x04", "libro.xlsx", FormatoImportacion::desconocido},
        {"cualquier cosa", "carpeta.csv/archivo", FormatoImportacion::desconocido},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(logica::detectar_formato(c.bytes, c.nombre), c.formato) << c.nombre;
    }
}

TEST(ImportacionLectores, TodosRechazanLoQuePasaDelLimiteSinLeerlo) {
    // One byte over the limit, filled with a character that would start a tag. A reader that began
    // to parse would complain about the format and not about the size.
    const std::string grande(logica::LIMITE_ARCHIVO_IMPORTACION + 1, '<');
    for (const auto& l : {logica::leer_ofx(grande), logica::leer_qif(grande),
                          logica::leer_cfdi(grande), muestras::leer_csv(grande)}) {
        espera_rechazo(l, "50 MB", "límite");
    }
}

// A file of more records than the limit is refused as soon as the limit is passed: what comes
// after (here a broken record) is never read.
TEST(ImportacionLectores, TodosParanAlPasarElLimiteDeMovimientos) {
    // Just one record too many. The broken one placed after them acts as a detector: if reading
    // went on, the message would speak of its date and not of the limit.
    const std::size_t n = logica::LIMITE_MOVIMIENTOS_IMPORTACION + 1;
    auto repetir = [&](std::string_view registro) {
        std::string texto;
        texto.reserve(n * registro.size());
        for (std::size_t i = 0; i < n; ++i) {
            texto += registro;
        }
        return texto;
    };
    const std::string trn_sgml =
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250103<TRNAMT>-5.00<NAME>Pan</STMTTRN>\n";
    // The same record with its values closed, since the XML form goes through stricter syntax than
    // the SGML one.
    const std::string trn_xml =
        "<STMTTRN><DTPOSTED>20250103</DTPOSTED><TRNAMT>-5.00</TRNAMT><NAME>Pan</NAME></STMTTRN>";
    const struct {
        const char* caso;
        std::string bytes;
        // Chooses the reader, as the three cases share the rest of the check.
        bool qif;
    } casos[] = {
        {"ofx sgml",
         "OFXHEADER:100\n<OFX><BANKTRANLIST>\n" + repetir(trn_sgml) +
             "<STMTTRN><DTPOSTED>mal</STMTTRN></BANKTRANLIST></OFX>\n",
         false},
        {"ofx xml",
         "<?xml version=\"1.0\"?><OFX><BANKTRANLIST>" + repetir(trn_xml) +
             "<STMTTRN><DTPOSTED>mal</DTPOSTED></STMTTRN></BANKTRANLIST></OFX>",
         false},
        {"qif", "!Type:Bank\n" + repetir("D01/03/2025\nT-5.00\nPPan\n^\n") + "Dmal\n^\n", true},
    };
    for (const auto& c : casos) {
        auto l = c.qif ? logica::leer_qif(c.bytes) : logica::leer_ofx(c.bytes);
        // The QIF dates, 01/03/2025, are all ambiguous. Expecting this message also shows that the
        // limit comes before the question about their order.
        espera_rechazo(l, "más de 250000 movimientos", c.caso);
    }
}

// Every reader refuses what is not its format, or is broken, with a message and no movement.
TEST(ImportacionLectores, ArchivosHostilesSeRechazanSinProponerNada) {
    using Lector = std::function<LecturaImportacion(std::string_view)>;
    // The readers differ in their parameters, since QIF also accepts an order, so each is wrapped
    // to take only bytes. The CSV one runs reading, mapping and applying, because its errors can
    // appear at any of those steps.
    const Lector ofx = [](std::string_view b) { return logica::leer_ofx(b); };
    const Lector qif = [](std::string_view b) { return logica::leer_qif(b); };
    const Lector cfdi = [](std::string_view b) { return logica::leer_cfdi(b); };
    const Lector csv = [](std::string_view b) { return muestras::leer_csv(b); };
    const std::string ofx1 = leer("extracto_ofx1.ofx");
    const std::string ofx2 = leer("tarjeta_ofx2.qfx");
    const std::string cfdi40 = leer("factura_cfdi40.xml");
    // Works on a copy, so the samples can be reused, and changes only the first occurrence. If the
    // text to replace is missing, replace throws and the test fails, instead of passing an
    // unbroken file to the reader.
    auto cambiar = [](std::string texto, std::string_view de, std::string_view a) {
        texto.replace(texto.find(de), de.size(), a);
        return texto;
    };
    // The literal is split after \x7F because a hexadecimal escape takes every hex digit that
    // follows, and the E of ELF is one. The explicit length keeps the zero bytes, where a plain
    // literal would end at the first.
    const std::string binario(
        "\x7F"
        "ELF\x02\x01\x01\x00\x00\x00\x00\x00\xFF\xFE\x00",
        16);
    const std::string xlsx("PK\x03\x04\x14\x00\x06\x00", 8);
    // Well formed apart from what it declares. The expected message names the DTD, so the refusal
    // must come from the declaration and not from the entity's content.
    const std::string entidad_externa =
        "<?xml version=\"1.0\"?><!DOCTYPE OFX [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<OFX><STMTTRN><NAME>&x;</NAME></STMTTRN></OFX>";
    // Ten entities of ten of the previous one: 10^10 "ja"s if anything expanded them.
    std::string risa = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"ja\">";
    // From b to k, each entity repeats the previous one ten times: b holds ten "ja", c a hundred,
    // and so on. The text itself stays short, and only expansion would make it enormous.
    for (char e = 'b'; e <= 'k'; ++e) {
        risa += std::string("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i) {
            // Subtracting from a char gives an int, so the cast is needed to get the previous
            // letter back.
            risa += std::string("&") + static_cast<char>(e - 1) + ";";
        }
        risa += "\">";
    }
    risa += "]><r>&k;</r>";
    // A complete invoice with a tiny declaration that nothing uses: a DTD is refused for being
    // there, whatever its size.
    const std::string cfdi_risa = cambiar(cfdi40, "<cfdi:Comprobante",
                                          "<!DOCTYPE c [<!ENTITY a "
                                          "\"aa\">]><cfdi:Comprobante");

    const struct {
        const char* caso;
        // A reference, so the table does not copy the wrappers. It must be bound to the named
        // readers above, which live as long as the table; a lambda written inside a row would
        // leave it dangling.
        const Lector& lector;
        // Most broken files are good samples with one change or cut short, so a single fault
        // explains the refusal. Adding 4 to the cut position, for instance, leaves "<TRN" at the
        // end: the file then stops inside a tag and not merely inside the third movement.
        std::string bytes;
        // The reason expected depends on the reader too: the same binary content is "binarios" for
        // CSV and OFX, but malformed XML for CFDI.
        const char* fragmento;
    } casos[] = {
        // Shared refusals, before any parsing.
        {"vacío", ofx, "", "vacío"},
        {"en blanco", qif, " \r\n\t", "vacío"},
        {"solo BOM", csv, "\xEF\xBB\xBF", "vacío"},
        {"xlsx", csv, xlsx, "hoja de cálculo"},
        {"xlsx", ofx, xlsx, "hoja de cálculo"},
        {"xls", csv, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), "XLS"},
        {"pdf", qif, "%PDF-1.7\n", "PDF"},
        {"binario", csv, binario, "binarios"},
        {"binario", ofx, binario, "binarios"},
        {"binario", cfdi, binario, "XML bien formado"},
        // OFX.
        {"ofx TRNAMT 1e400", ofx, cambiar(ofx1, "-350.75", "1e400"), "\"1e400\" no es un importe"},
        {"ofx TRNAMT abc", ofx, cambiar(ofx2, "3000.00", "abc"), "Movimiento 3"},
        {"ofx TRNAMT NaN", ofx, cambiar(ofx1, "-350.75", "NaN"), "\"NaN\""},
        {"ofx TRNAMT infinito", ofx, cambiar(ofx1, "-350.75", std::string(400, '9')), "importe"},
        {"ofx sin TRNAMT", ofx, cambiar(ofx1, "<TRNAMT>-350.75", ""), "TRNAMT"},
        {"ofx DTPOSTED 20241345", ofx, cambiar(ofx1, "20250103", "20241345"), "20241345"},
        {"ofx DTPOSTED corto", ofx, cambiar(ofx2, "20250211", "202502"), "Movimiento 2"},
        {"ofx cortado en un movimiento", ofx, ofx1.substr(0, ofx1.find("<TRNAMT>-89")),
         "a mitad del movimiento 3"},
        {"ofx cortado en una etiqueta", ofx, ofx1.substr(0, ofx1.find("<TRNAMT>-89") + 4),
         "a mitad de una etiqueta"},
        {"ofx sin </OFX>", ofx, ofx1.substr(0, ofx1.find("</OFX>")), "</OFX>"},
        {"ofx xml cortado", ofx, ofx2.substr(0, ofx2.size() / 2), "XML bien formado"},
        {"ofx entidad externa", ofx, entidad_externa, "DTD"},
        {"ofx mil millones de risas", ofx, risa, "DTD"},
        {"ofx que es un csv", ofx, "Fecha;Importe\n01/01/2025;5\n", "no es un extracto OFX"},
        {"ofx xml que es un cfdi", ofx, cfdi40, "no es un extracto OFX"},
        // QIF.
        {"qif sin ^ final", qif, "!Type:Bank\nD01/31/2025\nT-5\n", "no termina con \"^\""},
        {"qif cortado antes de otra sección", qif, "!Type:Bank\nD01/31/2025\nT-5\n!Type:Cat\n",
         "Registro 1"},
        {"qif fecha 13/13", qif, "!Type:Bank\nD13/13/2024\nT-5\n^\n", "13/13/2024"},
        {"qif fecha 31/02", qif, "!Type:Bank\nD31/02/2024\nT-5\n^\n", "31/02/2024"},
        {"qif cantidad abc", qif, "!Type:Bank\nD01/31/2025\nTabc\n^\n", "\"abc\""},
        {"qif sin cantidad", qif, "!Type:Bank\nD01/31/2025\nPPan\n^\n", "línea T"},
        {"qif sin fecha", qif, "!Type:Bank\nT-5\n^\n", "línea D"},
        {"qif órdenes mezclados", qif, "!Type:Bank\nD31/01/2025\nT-5\n^\nD01/31/2025\nT-5\n^\n",
         "mezclan"},
        {"qif decimales mezclados", qif,
         "!Type:Bank\nD1/1/2025\nT-1.234,50\n^\nD1/1/2025\nT-1,234.50\n^\n", "mezclan la coma"},
        {"qif que es un csv", qif, "Fecha;Importe\n01/01/2025;5\n", "no es un QIF"},
        {"qif de inversiones", qif, "!Type:Invst\nD1/1/2025\nNBuy\n^\n", "no tiene movimientos"},
        // CFDI.
        {"cfdi sin UUID", cfdi,
         cambiar(cfdi40, "UUID=\"6f3c1a2e-8b4d-4e5f-9a10-1b2c3d4e5f60\"", ""), "no tiene UUID"},
        {"cfdi UUID inválido", cfdi, cambiar(cfdi40, "6f3c1a2e-8b4d", "6f3c1a2e_8b4d"),
         "UUID del timbre fiscal no es válido"},
        {"cfdi sin timbre", cfdi, cambiar(cfdi40, "tfd:TimbreFiscalDigital", "tfd:OtroComplemento"),
         "no está timbrado"},
        {"cfdi timbre de otro espacio", cfdi,
         cambiar(cfdi40, "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\"",
                 "xmlns:tfd=\"urn:otro\""),
         "no está timbrado"},
        {"cfdi prefijo sin espacio del SAT", cfdi,
         cambiar(cfdi40, "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"", "xmlns:cfdi=\"urn:otro\""),
         "no es un CFDI"},
        {"cfdi 3.2", cfdi,
         cambiar(leer("nota_credito_cfdi33.xml"), "Version=\"3.3\"", "version=\"3.2\""),
         "se importan las versiones 3.3 y 4.0"},
        {"cfdi en dólares sin tipo de cambio", cfdi,
         cambiar(cfdi40, "Moneda=\"MXN\"", "Moneda=\"USD\""), "tipo de cambio"},
        {"cfdi de pago", cfdi,
         cambiar(cfdi40, "TipoDeComprobante=\"I\"", "TipoDeComprobante=\"P\""), "pago"},
        {"cfdi total abc", cfdi, cambiar(cfdi40, "Total=\"1160.00\"", "Total=\"abc\""), "\"abc\""},
        {"cfdi total 1e400", cfdi, cambiar(cfdi40, "Total=\"1160.00\"", "Total=\"1e400\""),
         "importe"},
        {"cfdi total cero", cfdi, cambiar(cfdi40, "Total=\"1160.00\"", "Total=\"0.00\""), "cero"},
        {"cfdi fecha 2024-13-45", cfdi,
         cambiar(cfdi40, "2025-02-14T10:22:31", "2024-13-45T10:22:31"), "2024-13-45"},
        {"cfdi cortado", cfdi, cfdi40.substr(0, cfdi40.find("<cfdi:Complemento")), "bien formado"},
        {"cfdi con DTD", cfdi, cfdi_risa, "DTD"},
        {"cfdi entidad externa", cfdi, entidad_externa, "DTD"},
        {"cfdi mil millones de risas", cfdi, risa, "DTD"},
        {"cfdi que es un ofx", cfdi, ofx2, "no es un CFDI"},
    };
    for (const auto& c : casos) {
        // The steady clock is not affected by changes of the system time, so the measure cannot
        // jump.
        const auto inicio = std::chrono::steady_clock::now();
        espera_rechazo(c.lector(c.bytes), c.fragmento, c.caso);
        // A correct message is not enough: a reader that expanded the nested entities or went over
        // the input again and again would answer too late. Two seconds is ample for files this
        // small.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2)) << c.caso;
    }
}

}  // namespace
