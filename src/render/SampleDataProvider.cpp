/*
 * Generates sample rows from a seed, the table name, the field name, the row number and a salt, so
 * the same inputs always give the same values. value hashes these inputs into a pseudo-random
 * number, picks a kind of value from the field's name, lets the table's schema override that kind,
 * and then formats a value of that kind. addTable merges schemas whose case-folded names are
 * equal. open hands out SampleCursor objects that compute each cell on demand through value,
 * taking a master record's value wherever the master gives one for the field. Each cursor holds a
 * reference to its provider, so the provider must outlive it.
 */
#include "SampleDataProvider.h"

#include "Barcode.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>

namespace render {

namespace {

// splitmix64: a good spread from any seed, and the same numbers everywhere.
quint64 mix(quint64 x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Folds case first, so 'Iznos' and 'IZNOS' hash alike and therefore get the same samples. Each
// UTF-16 unit is xor-ed in and the result is multiplied, so the order of the characters changes
// the hash.
quint64 hashText(const QString& s) {
    quint64 h = 1469598103934665603ULL;
    for (QChar c : s.toCaseFolded()) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

// The shapes of value that value can produce. kindOf picks one from a field name, and the table
// schema can replace it in value.
enum class Kind { Id, Date, Time, Amount, Quantity, Code, Person, Company, City, Phone, Email, Flag, Text };

// A substring test, not a whole-word test: 'price' also matches 'unit_price', and short words such
// as 'nr' or 'org' match inside longer names.
bool has(const QString& n, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (n.contains(QString::fromUtf8(w))) return true;
    return false;
}

// The tests run in a fixed order and the first match wins. 'customerid' is too long for the short
// 'id' suffix rule, matches no earlier list, and so becomes a Company through 'customer'.
Kind kindOf(const QString& field) {
    const QString n = field.toLower();
    // A bare 'id' suffix counts only on names of at most six characters, so 'artid' is an Id.
    // Names ending in '_id' or starting with 'id_' count at any length.
    if (n == u"id" || n.endsWith(u"_id") || (n.endsWith(u"id") && n.size() <= 6) || n.startsWith(u"id_") ||
        has(n, {"sifra", "šifra", "rbr", "redni", "номер", "nomer"}))
        return Kind::Id;
    // Besides the listed words, any name that starts or ends with 'dt' is a Date, as are the whole
    // names 'data' and 'dat'.
    if (has(n, {"datum", "date", "dat_", "_dat", "fecha", "data_", "дата", "tarih", "日期", "dtm", "born",
                "rođ"}) ||
        n == u"data" || n == u"dat" || n.startsWith(u"dt") || n.endsWith(u"dt"))
        return Kind::Date;
    if (has(n, {"time", "vrijeme", "vreme", "время", "hora", "sat_"})) return Kind::Time;
    // Tested after Time and before Quantity, so 'unit_price_count' is an Amount: the earliest list
    // with a matching substring decides.
    if (has(n, {"iznos", "total", "price",    "cijena", "cena",     "amount",  "sum",     "сумма", "summa",
                "suma",  "valor", "value",    "cost",   "saldo",    "balance", "vat",     "pdv",   "tax",
                "ндс",   "nds",   "discount", "rabat",  "popust",   "pay",     "plat",    "fee",   "rate",
                "цена",  "стоим", "price",    "dug",    "potraz",   "uplata",  "isplata", "neto",  "bruto",
                "osnov", "money", "preco",    "preço",  "subtotal", "净",      "金额"}))
        return Kind::Amount;
    if (has(n, {"kol", "qty", "quant", "count", "cnt", "broj", "кол", "kolvo", "pcs", "komad", "qtde",
                "quantidade", "num", "nr", "stock", "zaliha", "ostat", "остат"}))
        return Kind::Quantity;
    if (has(n, {"code", "kod", "cod", "sku", "barcode", "ean", "oib", "jmbg", "inn", "инн", "vin"}))
        return Kind::Code;
    // Mail is tested before Phone and City, so 'email_address' becomes an Email, not a City.
    if (has(n, {"mail"})) return Kind::Email;
    if (has(n, {"phone", "tel", "telefon", "mob", "fax"})) return Kind::Phone;
    if (has(n, {"city", "grad", "mjesto", "mesto", "город", "cidade", "town", "adres", "address", "ulica",
                "street", "адрес"}))
        return Kind::City;
    if (has(n, {"firma", "company", "kupac", "customer", "client", "cliente", "partner", "dobavljac",
                "dobavljač", "supplier", "vendor", "org", "poduzece", "tvrtka", "kontragent", "контрагент",
                "организ", "bank"}))
        return Kind::Company;
    if (has(n, {"name",  "naziv", "ime",      "prezime", "naim",   "наимен", "имя",
                "фио",   "fio",   "nome",     "person",  "osoba",  "radnik", "employee",
                "agent", "user",  "korisnik", "autor",   "author", "manager"}))
        return Kind::Person;
    // Flags come last, so only names that matched no earlier list can reach this test.
    if (has(n, {"is_", "flag", "aktiv", "active", "enabled", "paid", "placeno", "plaćeno", "bool"}))
        return Kind::Flag;
    return Kind::Text;
}

// pick indexes these lists by r modulo their length, so entries may be added or removed, but doing
// so changes the samples each seed gives.
const char* const kFirstNames[] = {"Ana",   "Ivan",   "Marija", "Luka",  "Petra", "Marko", "Sara", "Tomislav",
                                   "Elena", "Daniel", "Nina",   "Filip", "Olga",  "Pedro", "Lea",  "Sergej"};
const char* const kLastNames[] = {"Horvat", "Kovač",   "Babić",   "Marić",    "Novak",
                                  "Petrov", "Silva",   "Jurić",   "Knežević", "Ivanova",
                                  "Santos", "Vuković", "Popović", "Lindqvist"};
const char* const kCompanies[] = {"Adria Trade d.o.o.", "Nordwind AB",     "Sunce d.d.",   "Baltic Steel",
                                  "Verde Ltda.",        "Orion Logistika", "Kamen i More", "Polaris Group",
                                  "Danube Foods",       "Lipa Pharm"};
const char* const kCities[] = {"Zagreb", "Split",   "Rijeka",    "Osijek",  "Kyiv",     "Lviv",
                               "Porto",  "Uppsala", "Ljubljana", "Beograd", "Curitiba", "Tallinn"};
const char* const kWords[] = {"standard", "express",  "order",   "delivery", "service",
                              "material", "repair",   "monthly", "annual",   "special",
                              "return",   "transfer", "stock",   "invoice"};

// A small landscape of sun and hills in colours of its own, as PNG bytes: what a picture
// column holds.
QByteArray samplePicture(quint64 r) {
    // Different bits of r drive the sky hue (r mod 360), the sun's horizontal offset (bits 16 to
    // 21, 0 to 63 pixels) and the hill hue (60 to 179), so one number varies all three.
    QImage image(160, 120, QImage::Format_RGB32);
    const QColor sky = QColor::fromHsv(int(r % 360), 60, 235);
    image.fill(sky);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 40));
    p.drawEllipse(QPointF(40 + double(r >> 16 & 63), 36), 16, 16);
    p.setBrush(QColor::fromHsv(int((r >> 8) % 120) + 60, 150, 150));
    p.drawPolygon(QPolygonF({QPointF(0, 120), QPointF(0, 80), QPointF(60, 50), QPointF(110, 85),
                             QPointF(160, 60), QPointF(160, 120)}));
    // Painting is ended before the image is encoded, so the PNG holds the finished picture.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The array length N is deduced from the array itself. With 14 words and r = 30 the index is 30 %
// 14 = 2.
template <size_t N> QString pick(const char* const (&list)[N], quint64 r) {
    return QString::fromUtf8(list[r % N]);
}

} // namespace

// A negative row count becomes zero. Tables that share a folded name are merged by addTable, so
// later ones only add fields.
SampleDataProvider::SampleDataProvider(QList<TableSchema> tables, int rows, quint64 seed)
    : m_rows(std::max(0, rows)), m_seed(seed) {
    for (const TableSchema& t : tables)
        addTable(t);
}

void SampleDataProvider::addTable(const TableSchema& table) {
    // The key is case-folded, so 'Orders' and 'ORDERS' name one table, and the spelling of the
    // first one added is kept.
    const QString key = table.name.toCaseFolded();
    if (auto it = m_index.constFind(key); it != m_index.cend()) {
        TableSchema& known = m_tables[*it];
        // Appends fields not already present, keeping their order, so a repeated schema never
        // duplicates a field. The comparison is case-sensitive.
        auto merge = [](QStringList& into, const QStringList& more) {
            for (const QString& f : more)
                if (!into.contains(f)) into << f;
        };
        merge(known.fields, table.fields);
        merge(known.numericFields, table.numericFields);
        merge(known.dateFields, table.dateFields);
        known.barcodeFields.insert(table.barcodeFields);
        merge(known.pictureFields, table.pictureFields);
        return;
    }
    // The index stores positions in m_tables, so tables may only be appended, never removed or
    // reordered.
    m_index.insert(key, m_tables.size());
    m_tables.append(table);
}

QStringList SampleDataProvider::tableNames() const {
    QStringList names;
    for (const TableSchema& t : m_tables)
        names << t.name;
    return names;
}

QVariant SampleDataProvider::value(const QString& table, const QString& field, int row, quint64 salt) const {
    // The nested mixing makes a column's base depend on the seed, the table, the field and the
    // salt together. Table and field are hashed case-folded.
    const quint64 base = mix(m_seed ^ mix(hashText(table) ^ mix(hashText(field) ^ salt)));
    // Adding the row to base before mixing gives each row its own number, while base stays shared
    // by the whole column. Date and Code use that shared part to keep a column consistent.
    const quint64 r = mix(base + static_cast<quint64>(row));
    // The name decides first; the schema checked below can replace this kind.
    Kind kind = kindOf(field);
    // What the report does with a field counts for more than its name.
    if (const auto it = m_index.constFind(table.toCaseFolded()); it != m_index.cend()) {
        const TableSchema& t = m_tables.at(*it);
        // A barcode field's stored entry goes to barcodeSampleValue, and a picture field gets PNG
        // bytes. Both return before kind is used.
        if (const auto code = t.barcodeFields.constFind(field); code != t.barcodeFields.cend())
            return barcodeSampleValue(*code, r);
        if (t.pictureFields.contains(field)) return samplePicture(r);
        // A numeric field becomes an Amount unless its name already made it a Quantity or an Id,
        // so those columns keep whole numbers. A Quantity or Id field that is also listed as a
        // date field falls to the date rule instead.
        if (t.numericFields.contains(field) && kind != Kind::Quantity && kind != Kind::Id)
            kind = Kind::Amount;
        else if (t.dateFields.contains(field))
            kind = Kind::Date;
    }
    switch (kind) {
    case Kind::Id:
        // Ids are row + 1 and ignore the seed and the salt, so every cursor numbers its rows 1, 2,
        // 3 whichever master it belongs to.
        return static_cast<qlonglong>(row + 1);
    case Kind::Date: {
        // Dates of the last two years, rising with the row, the way documents are listed.
        const QDate start(2024, 1, 1);
        // The offset is base % 300 (fixed for the column), plus 7 days per row, plus r % 5. With
        // base % 300 = 10, row 2 and r % 5 = 3, the offset is 27 days. The dates rise strictly
        // because the added part (0 to 4) is smaller than the 7-day step.
        return start.addDays(static_cast<qint64>((base % 300) + static_cast<quint64>(row) * 7 + (r % 5)));
    }
    case Kind::Time:
        // Hours run from 7 to 17, taken from r % 11; minutes come from the bits above bit 8;
        // seconds are zero.
        return QTime(static_cast<int>(7 + r % 11), static_cast<int>((r >> 8) % 60), 0);
    case Kind::Amount:
        // Cents from 100 to 990099 give amounts from 1.00 to 9900.99. For example, r % 990000 =
        // 12345 gives 124.45.
        return static_cast<double>(100 + (r % 990000)) / 100.0;
    case Kind::Quantity:
        return static_cast<qlonglong>(1 + r % 50);
    case Kind::Code:
        // One letter comes from the column's base, so every row of a column shares it; four digits
        // from 1000 to 9999 come from the row's number, as in 'K-4821'.
        return QStringLiteral("%1-%2")
            .arg(QChar(u'A' + static_cast<char16_t>(base % 26)))
            .arg(1000 + r % 9000);
    case Kind::Person:
        // The last name is taken from r shifted by 16, so first and last names do not move in step
        // across rows.
        return pick(kFirstNames, r) + u' ' + pick(kLastNames, r >> 16);
    case Kind::Company:
        return pick(kCompanies, r);
    case Kind::City:
        return pick(kCities, r);
    case Kind::Phone:
        // Two digit groups, 100 to 999 and 1000 to 9999, are taken from different bits of r.
        return QStringLiteral("+385 1 %1 %2").arg(100 + r % 900).arg(1000 + (r >> 12) % 9000);
    case Kind::Email:
        return QStringLiteral("%1.%2@example.com")
            .arg(pick(kFirstNames, r).toLower(), pick(kLastNames, r >> 16).toLower());
    case Kind::Flag:
        return (r & 1) != 0;
    case Kind::Text:
        break;
    }
    // Text: the field name, a word and the 1-based row number, as in 'Note service 3'.
    return QStringLiteral("%1 %2 %3").arg(field, pick(kWords, r)).arg(row + 1);
}

namespace {

// Rows made as they are read, so that a long sample costs no memory.
class SampleCursor : public DataCursor {
public:
    // The salt folds in the text of every master value, in order, so masters with identical values
    // get identical detail rows.
    SampleCursor(const SampleDataProvider& provider, TableSchema table, int rows,
                 std::optional<MasterRecord> master)
        : m_provider(provider), m_table(std::move(table)), m_rows(rows), m_master(std::move(master)) {
        // Each master record gets detail rows of its own.
        if (m_master)
            for (const QVariant& v : m_master->values)
                m_salt = mix(m_salt ^ hashText(v.toString()));
    }

    QStringList fieldNames() const override { return m_table.fields; }
    bool next() override {
        // Same protocol as the in-memory cursor: the position starts at -1 and parks at m_rows
        // when done, so repeated next calls keep returning false.
        if (m_row + 1 >= m_rows) {
            m_row = m_rows;
            return false;
        }
        ++m_row;
        return true;
    }
    QVariant value(int index) const override {
        if (index < 0 || index >= m_table.fields.size() || m_row < 0 || m_row >= m_rows) return {};
        const QString& f = m_table.fields.at(index);
        // A detail row carries its master's keys, so that relations hold in the sample too;
        // a bare ID stays the row's own.
        if (m_master && f.compare(u"id", Qt::CaseInsensitive) != 0)
            if (std::optional<QVariant> v = m_master->value(f)) return *v;
        // Otherwise the cell is generated from this cursor's table name, row and salt.
        return m_provider.value(m_table.name, f, m_row, m_salt);
    }

private:
    // Held by reference, so the provider must outlive every cursor it opens.
    const SampleDataProvider& m_provider;
    TableSchema m_table;
    int m_rows;
    int m_row = -1;
    std::optional<MasterRecord> m_master; // only its own record: the chain above may not outlive us
    quint64 m_salt = 0;
};

} // namespace

// Finds the table case-insensitively through the index. On failure it sets error, when one is
// passed, and returns null.
std::unique_ptr<DataCursor> SampleDataProvider::open(const QString& table, const MasterRecord* master,
                                                     QString* error) {
    const auto it = m_index.constFind(table.toCaseFolded());
    if (it == m_index.cend()) {
        if (error) *error = QStringLiteral("no sample table %1").arg(table);
        return nullptr;
    }
    // The master is copied and its parent link is cleared, so only this record's own values remain
    // reachable from the cursor.
    std::optional<MasterRecord> own;
    if (master) {
        own = *master;
        own->parent = nullptr;
    }
    // The cursor takes a copy of the schema, so fields merged in later do not reach a cursor that
    // is already open.
    return std::make_unique<SampleCursor>(*this, m_tables.at(*it), m_rows, std::move(own));
}

} // namespace render
