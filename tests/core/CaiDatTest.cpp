/*
 * Tests for CaiDat, which keeps ordinary settings in an INI file under keys prefixed "korvane."
 * and keeps credentials in a keyring. CoCaiDat gives each test a fresh file path and an in-memory
 * keyring whose entries, failure switch and read counter the test can set and inspect. tao builds
 * a new CaiDat on both, so building a second one checks what actually persisted. viet writes raw
 * INI text, so reading of damaged or older files can be tested without going through the setters.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/CaiDat.h"
#include "gia/core/KhoKhoaBoNho.h"
#include "nentang/BangNenTang.h"

namespace {

struct CoCaiDat {
    QTemporaryDir thuMuc;
    QString tep = thuMuc.filePath(QStringLiteral("korvane.ini"));
    // Shared so the test can use the same keyring CaiDat uses: it seeds entries in muc, forces
    // refusals with hong and counts reads with soLanDoc.
    std::shared_ptr<KhoKhoaBoNho> kho = std::make_shared<KhoKhoaBoNho>();

    std::unique_ptr<CaiDat> tao() { return std::make_unique<CaiDat>(tep, kho); }

    void viet(const QByteArray& noiDung) {
        QFile f(tep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Opening WriteOnly truncates, so the file holds exactly the given lines under a [General]
        // header.
        f.write("[General]\n" + noiDung);
    }

    QByteArray docTep() {
        QFile f(tep);
        // A missing file reads as empty bytes, so contains checks on it simply fail.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

const char* const kTenCaiDat[] = {
    "tenShop",  "thuMucGoc", "cameraId",  "doPhanGiai",     "bitrateKbps",  "giayToiDa", "giayToiThieu", "ghiSerial",
    "batTieng", "amLuong",   "soNgayGiu", "daCaiDatLanDau", "thuMucSaoLuu", "maPinBam",  "nguonDon",     "giaoDien"};

}  // namespace

// A store with no file gives sixteen defaults, with thuMucGoc under the home directory. Every
// setting must have a notify signal so bound screens refresh.
TEST(CaiDatTest, KhoTrongChoMuoiSauGiaTriMacDinh) {
    CoCaiDat co;
    const auto cd = co.tao();
    const QList<QPair<const char*, QVariant>> macDinh{
        {"tenShop", QStringLiteral("Shop")},
        {"thuMucGoc", QDir::homePath() + QStringLiteral("/Korvane Zize")},
        {"cameraId", QString()},
        {"doPhanGiai", QStringLiteral("1280x720")},
        {"bitrateKbps", 1500},
        {"giayToiDa", 300},
        {"giayToiThieu", 3},
        {"ghiSerial", true},
        {"batTieng", true},
        {"amLuong", 0.7},
        {"soNgayGiu", 60},
        {"daCaiDatLanDau", false},
        {"thuMucSaoLuu", QString()},
        {"maPinBam", QString()},
        {"nguonDon", QStringLiteral("haravan")},
        {"giaoDien", QStringLiteral("toi")},
    };
    ASSERT_EQ(macDinh.size(), 16);
    for (const auto& [ten, giaTri] : macDinh) {
        EXPECT_EQ(cd->property(ten), giaTri) << ten;
        EXPECT_TRUE(cd->metaObject()->property(cd->metaObject()->indexOfProperty(ten)).hasNotifySignal()) << ten;
    }
    // docGiaoDienDaLuu is static and reads the theme straight from the file path, with no CaiDat
    // object.
    EXPECT_EQ(CaiDat::docGiaoDienDaLuu(co.tep), "toi");
}

TEST(CaiDatTest, MoiCaiDatConSauKhiTaoLai) {
    CoCaiDat co;
    // The values put stress on INI text: quotes, a comma, a semicolon, a hash and an equals sign
    // in the shop name, non-ASCII text and spaces in paths, and a 64-character PIN digest.
    const QList<QPair<const char*, QVariant>> moi{
        {"tenShop", QStringLiteral("Tiệm \"Hoa\", Đà Nẵng; #1 = tốt")},
        {"thuMucGoc", QStringLiteral("/srv/dữ liệu/Korvane")},
        {"cameraId", QStringLiteral("/dev/video2")},
        {"doPhanGiai", QStringLiteral("1920x1080")},
        {"bitrateKbps", 2500},
        {"giayToiDa", 600},
        {"giayToiThieu", 5},
        {"ghiSerial", false},
        {"batTieng", false},
        {"amLuong", 0.25},
        {"soNgayGiu", 90},
        {"daCaiDatLanDau", true},
        {"thuMucSaoLuu", QStringLiteral("/mnt/sao lưu")},
        {"maPinBam", QString(64, QLatin1Char('a'))},
        {"nguonDon", QStringLiteral("kiotviet")},
        {"giaoDien", QStringLiteral("sang")},
    };
    {
        const auto cd = co.tao();
        QSignalSpy thayDoi(cd.get(), &CaiDat::thayDoi);
        for (const auto& [ten, giaTri] : moi) {
            ASSERT_TRUE(cd->setProperty(ten, giaTri)) << ten;
            // Written through before the setter returns.
            EXPECT_TRUE(co.docTep().contains(QByteArray("korvane.") + ten + "=")) << ten;
        }
        // thayDoi fires once for each setter call, sixteen times in all.
        EXPECT_EQ(thayDoi.count(), 16);
    }
    // The first object was destroyed at the end of the block, so this one can only see what
    // reached the file.
    const auto lai = co.tao();
    for (const auto& [ten, giaTri] : moi) EXPECT_EQ(lai->property(ten), giaTri) << ten;
    EXPECT_EQ(CaiDat::docGiaoDienDaLuu(co.tep), "sang");
}

TEST(CaiDatTest, GhiGiaTriCuCungBaoThayDoi) {
    CoCaiDat co;
    const auto cd = co.tao();
    QSignalSpy tenShop(cd.get(), &CaiDat::tenShopChanged);
    QSignalSpy giay(cd.get(), &CaiDat::giayToiDaChanged);
    // Setting a value to the one it already has still emits its own change signal and writes it to
    // the file.
    cd->setTenShop(cd->tenShop());
    cd->setGiayToiDa(300);
    EXPECT_EQ(tenShop.count(), 1);
    EXPECT_EQ(giay.count(), 1);
    EXPECT_TRUE(co.docTep().contains("korvane.giayToiDa=300"));
}

// The INI store keeps only text; anything that is not plainly a value of the setting's type reads as its default.
TEST(CaiDatTest, GiaTriSaiKieuDocThanhMacDinh) {
    struct {
        const char* dong;
        const char* ten;
        QVariant mongDoi;
    } const bang[] = {
        {"korvane.bitrateKbps=abc", "bitrateKbps", 1500},
        {"korvane.bitrateKbps=12abc", "bitrateKbps", 1500},
        {"korvane.bitrateKbps=1.5", "bitrateKbps", 1500},
        {"korvane.bitrateKbps=99999999999", "bitrateKbps", 1500},
        {"korvane.bitrateKbps=true", "bitrateKbps", 1500},
        {"korvane.bitrateKbps=", "bitrateKbps", 1500},
        {"korvane.bitrateKbps=2000", "bitrateKbps", 2000},
        {"korvane.giayToiDa=\" 120\"", "giayToiDa", 300},
        {"korvane.bitrateKbps=0", "bitrateKbps", 1500},
        {"korvane.bitrateKbps=-800", "bitrateKbps", 1500},
        {"korvane.giayToiDa=0", "giayToiDa", 300},
        {"korvane.giayToiDa=45", "giayToiDa", 45},
        {"korvane.giayToiThieu=-2", "giayToiThieu", 3},
        {"korvane.giayToiThieu=0", "giayToiThieu", 0},
        {"korvane.ghiSerial=yes", "ghiSerial", true},
        {"korvane.ghiSerial=0", "ghiSerial", true},
        {"korvane.ghiSerial=false", "ghiSerial", false},
        {"korvane.batTieng=False", "batTieng", true},
        {"korvane.daCaiDatLanDau=1", "daCaiDatLanDau", false},
        {"korvane.daCaiDatLanDau=true", "daCaiDatLanDau", true},
        {"korvane.amLuong=abc", "amLuong", 0.7},
        {"korvane.amLuong=nan", "amLuong", 0.7},
        {"korvane.amLuong=inf", "amLuong", 0.7},
        {"korvane.amLuong=0.45", "amLuong", 0.45},
        {"korvane.amLuong=1", "amLuong", 1.0},
        {"korvane.amLuong=0", "amLuong", 0.0},
        {"korvane.amLuong=2.5", "amLuong", 1.0},
        {"korvane.amLuong=-0.3", "amLuong", 0.0},
        {"korvane.soNgayGiu=0", "soNgayGiu", 60},
        {"korvane.soNgayGiu=-30", "soNgayGiu", 60},
        {"korvane.soNgayGiu=6", "soNgayGiu", 60},
        {"korvane.soNgayGiu=7", "soNgayGiu", 7},
        {"korvane.soNgayGiu=3650", "soNgayGiu", 3650},
        {"korvane.soNgayGiu=3651", "soNgayGiu", 60},
        {"korvane.soNgayGiu=abc", "soNgayGiu", 60},
        {"korvane.tenShop=a, b", "tenShop", QStringLiteral("Shop")},
        {"korvane.tenShop=123", "tenShop", QStringLiteral("123")},
        {"korvane.giaoDien=", "giaoDien", QString()},
    };
    for (const auto& c : bang) {
        SCOPED_TRACE(c.dong);
        CoCaiDat co;
        co.viet(QByteArray(c.dong) + "\n");
        EXPECT_EQ(co.tao()->property(c.ten), c.mongDoi);
    }
}

// Writes clamp where reads fall back: volume 3 is stored as 1 and -1 as 0, and nan becomes 0.7.
// Retention 0 or -5 becomes 7 and 100000 becomes 3650, and a fresh CaiDat reads the clamped number
// back.
TEST(CaiDatTest, AmLuongVaSoNgayGiuBiKepKhiGhi) {
    CoCaiDat co;
    const auto cd = co.tao();
    struct {
        double vao, ra;
    } const amLuong[] = {{3.0, 1.0}, {-1.0, 0.0}, {0.3, 0.3}, {std::nan(""), 0.7}};
    for (const auto& c : amLuong) {
        cd->setAmLuong(c.vao);
        EXPECT_DOUBLE_EQ(cd->amLuong(), c.ra) << c.vao;
    }
    struct {
        int vao, ra;
    } const soNgay[] = {{0, 7}, {-5, 7}, {7, 7}, {365, 365}, {100000, 3650}};
    for (const auto& c : soNgay) {
        cd->setSoNgayGiu(c.vao);
        EXPECT_EQ(cd->soNgayGiu(), c.ra) << c.vao;
        EXPECT_EQ(co.tao()->soNgayGiu(), c.ra) << c.vao;
    }
}

TEST(CaiDatTest, KhoaGhiDocGhiDeVaXoa) {
    CoCaiDat co;
    const auto cd = co.tao();
    const QString k = QStringLiteral("com.korvane.pack.haravan.token");
    // A missing entry reads as nullopt and a second write overwrites the first. An empty string or
    // nullopt removes the entry instead of storing empty text.
    EXPECT_EQ(cd->docKeychain(k), std::nullopt);
    cd->ghiKeychain(k, QStringLiteral("tok-1"));
    EXPECT_EQ(cd->docKeychain(k), "tok-1");
    cd->ghiKeychain(k, QStringLiteral("tok-2"));
    EXPECT_EQ(cd->docKeychain(k), "tok-2");
    cd->ghiKeychain(k, QString());
    EXPECT_EQ(cd->docKeychain(k), std::nullopt);
    EXPECT_FALSE(co.kho->muc.contains(k));
    cd->ghiKeychain(k, QStringLiteral("tok-3"));
    cd->ghiKeychain(k, std::nullopt);
    EXPECT_EQ(cd->docKeychain(k), std::nullopt);

    QSignalSpy thayDoi(cd.get(), &CaiDat::thayDoi);
    // ganKhoa builds the key "com.korvane.pack.<source>.<field>" and emits thayDoi once.
    cd->ganKhoa(QStringLiteral("sapo"), QStringLiteral("apiKey"), QStringLiteral("k"));
    EXPECT_EQ(co.kho->muc.value(QStringLiteral("com.korvane.pack.sapo.apiKey")), "k");
    EXPECT_EQ(thayDoi.count(), 1);
    // Nothing about credentials goes into the settings file.
    EXPECT_FALSE(co.docTep().contains("tok"));
}

// A write the keyring refuses must leave the credential that was there, not delete it first.
TEST(CaiDatTest, GhiKhoaHongGiuGiaTriCu) {
    CoCaiDat co;
    const auto cd = co.tao();
    const QString k = dichVuKhoaNguon(QStringLiteral("haravan"), QStringLiteral("token"));
    cd->ghiKeychain(k, QStringLiteral("cu"));
    ASSERT_TRUE(cd->daDienDuKhoa(QStringLiteral("haravan")));
    // With hong set, both the overwrite and the delete are refused, so the old value and the
    // completeness answer both survive.
    co.kho->hong = true;
    cd->ghiKeychain(k, QStringLiteral("moi"));
    cd->ghiKeychain(k, QString());
    co.kho->hong = false;
    EXPECT_EQ(cd->docKeychain(k), "cu");
    EXPECT_TRUE(cd->daDienDuKhoa(QStringLiteral("haravan")));
}

TEST(CaiDatTest, ChuyenTokenCu) {
    const QString moi = QStringLiteral("com.korvane.pack.haravan.token");
    struct {
        const char* ten;
        std::optional<QString> moi, cu, moiSau;
    } const bang[] = {
        {"khong co moi, cu co gia tri", std::nullopt, QStringLiteral("tok-cu"), QStringLiteral("tok-cu")},
        {"moi da co", QStringLiteral("tok-moi"), QStringLiteral("tok-cu"), QStringLiteral("tok-moi")},
        {"moi rong van tinh la co", QString(), QStringLiteral("tok-cu"), QString()},
        {"cu khong co", std::nullopt, std::nullopt, std::nullopt},
        {"cu rong", std::nullopt, QString(), std::nullopt},
    };
    // Migration copies the legacy item into the new key only when the new key is absent and the
    // legacy value is non-empty. A new key that exists, even an empty one, wins.
    for (const auto& c : bang) {
        SCOPED_TRACE(c.ten);
        CoCaiDat co;
        if (c.moi) co.kho->muc.insert(moi, *c.moi);
        if (c.cu) co.kho->muc.insert(CaiDat::khoaTokenCu, *c.cu);
        const auto cd = co.tao();
        cd->chuyenTokenCu();
        EXPECT_EQ(cd->docKeychain(moi), c.moiSau);
        // The older item always stays where it was.
        EXPECT_EQ(cd->docKeychain(CaiDat::khoaTokenCu), c.cu);
    }
    // The legacy key has a hyphen where the new one has a dot before "token", so they are separate
    // keyring items.
    EXPECT_EQ(CaiDat::khoaTokenCu, "com.korvane.pack.haravan-token");
}

TEST(CaiDatTest, DaDienDuKhoaTheoTungTruong) {
    for (const MucNguon& nguon : bangNenTang()) {
        const auto& truong = cacTruongKhaiBao(nguon.id);
        // Each declared field of every platform source is left blank in turn, as whitespace, as
        // empty text or as missing. trong = -1 leaves no field blank, and it is the only case
        // expected to pass.
        for (qsizetype trong = -1; trong < truong.size(); ++trong) {
            for (const QString& giaTriTrong : {QStringLiteral(" \n\t"), QString(), QStringLiteral("<khong co>")}) {
                SCOPED_TRACE(nguon.id.toStdString() + " truong trong " + std::to_string(trong));
                CoCaiDat co;
                for (qsizetype i = 0; i < truong.size(); ++i) {
                    const QString k = dichVuKhoaNguon(nguon.id, truong[i].khoa);
                    if (i != trong) {
                        // Filled values carry surrounding whitespace, so trimming must leave them
                        // non-empty and still counted as filled.
                        co.kho->muc.insert(k, QStringLiteral(" gia-tri\n"));
                    } else if (giaTriTrong != QStringLiteral("<khong co>")) {
                        co.kho->muc.insert(k, giaTriTrong);
                    }
                }
                EXPECT_EQ(co.tao()->daDienDuKhoa(nguon.id), trong < 0);
            }
        }
    }
    // An unknown source needs the Haravan fields under its own id.
    CoCaiDat co;
    co.kho->muc.insert(QStringLiteral("com.korvane.pack.haravan.token"), QStringLiteral("t"));
    EXPECT_FALSE(co.tao()->daDienDuKhoa(QStringLiteral("shopee")));
    co.kho->muc.insert(QStringLiteral("com.korvane.pack.shopee.token"), QStringLiteral("t"));
    EXPECT_TRUE(co.tao()->daDienDuKhoa(QStringLiteral("shopee")));
}

// Screens ask on every repaint: after the first look the answer comes from what was last read or written.
TEST(CaiDatTest, DaDienDuKhoaDocTuBoNhoDem) {
    CoCaiDat co;
    const auto cd = co.tao();
    const QString nhanh = QStringLiteral("nhanh");
    // The first check on a source with nothing stored reads the keyring once, and the five checks
    // after it read nothing.
    EXPECT_FALSE(cd->daDienDuKhoa(nhanh));
    const int soLanDau = co.kho->soLanDoc;
    EXPECT_EQ(soLanDau, 1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(cd->daDienDuKhoa(nhanh));
    EXPECT_EQ(co.kho->soLanDoc, soLanDau);

    // ganKhoa updates the cache. Filling every field makes the answer true and clearing businessId
    // makes it false, with no further reads.
    for (const TruongKhaiBao& t : cacTruongKhaiBao(nhanh)) cd->ganKhoa(nhanh, t.khoa, QStringLiteral("x"));
    EXPECT_TRUE(cd->daDienDuKhoa(nhanh));
    cd->ganKhoa(nhanh, QStringLiteral("businessId"), QStringLiteral(""));
    EXPECT_FALSE(cd->daDienDuKhoa(nhanh));
    EXPECT_EQ(co.kho->soLanDoc, soLanDau);

    // A refused write leaves the cache unsure of that field; the keyring is asked again.
    co.kho->hong = true;
    cd->ganKhoa(nhanh, QStringLiteral("businessId"), QStringLiteral("y"));
    co.kho->hong = false;
    EXPECT_FALSE(cd->daDienDuKhoa(nhanh));
    // Exactly one extra read, made for the field the cache is unsure of.
    EXPECT_EQ(co.kho->soLanDoc, soLanDau + 1);
}

TEST(CaiDatTest, BamPinTheoTienToCoDinh) {
    const auto sha = [](const QString& s) {
        return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256).toHex());
    };
    // The salt is fixed for good: a stored digest made under any other prefix never verifies again.
    for (const QString& pin : {QStringLiteral("1234"), QStringLiteral("mật khẩu"), QString()}) {
        const QString bam = CaiDat::bamPin(pin);
        EXPECT_EQ(bam, sha(QStringLiteral("Korvane#Pin!") + pin));
        EXPECT_NE(bam, sha(pin));
        // The digest is 64 lower-case hex characters, the hex form of a SHA-256 hash.
        EXPECT_EQ(bam.size(), 64);
        EXPECT_EQ(bam, bam.toLower());
    }
}

TEST(CaiDatTest, DatVaKiemTraPin) {
    CoCaiDat co;
    {
        const auto cd = co.tao();
        // With no PIN set, any input passes.
        EXPECT_TRUE(cd->kiemTraPin(QStringLiteral("bat ky")));
        // datPin trims the input before hashing and stores only the digest, never the PIN text
        // itself.
        cd->datPin(QStringLiteral("  Ab12\n"));
        EXPECT_EQ(cd->maPinBam(), CaiDat::bamPin(QStringLiteral("Ab12")));
        EXPECT_FALSE(co.docTep().contains("Ab12"));
    }
    const auto cd = co.tao();
    struct {
        const char* nhap;
        bool dung;
    } const bang[] = {{"Ab12", true},  {" Ab12 ", true}, {"Ab12\n", true},  {"\tAb12\r\n", true}, {"ab12", false},
                      {"AB12", false}, {"Ab1", false},   {"Ab12 3", false}, {"", false}};
    for (const auto& c : bang) EXPECT_EQ(cd->kiemTraPin(QString::fromUtf8(c.nhap)), c.dung) << c.nhap;

    // A blank PIN clears the digest and writes an empty value to the file, which turns the check
    // off again so any input passes.
    cd->datPin(QStringLiteral(" \n "));
    EXPECT_EQ(cd->maPinBam(), QString());
    EXPECT_TRUE(co.docTep().contains("korvane.maPinBam="));
    for (const char* nhap : {"", "Ab12", "sai"}) EXPECT_TRUE(cd->kiemTraPin(QString::fromUtf8(nhap))) << nhap;
    EXPECT_EQ(co.tao()->maPinBam(), QString());
}

// Whether the owner has chosen how long videos are kept. A new settings file has not. One from before the setting
// was stored counts as chosen when its first run was done or a retention was ever stored there: that installation
// has cleaned up by it all along, and must not be asked again. Once stored, the stored answer stands.
TEST(CaiDatTest, DaChonSoNgayGiuVaTepCaiDatCu) {
    const struct {
        const char* ten;
        QByteArray noiDung;
        bool daChon;
    } cac[] = {
        {"a new file", "", false},
        {"a first run done before the setting was stored", "korvane.daCaiDatLanDau=true\n", true},
        {"a retention stored before the setting was", "korvane.soNgayGiu=90\n", true},
        {"a first run not done", "korvane.daCaiDatLanDau=false\n", false},
        {"not chosen, stored", "korvane.daCaiDatLanDau=true\nkorvane.daChonSoNgayGiu=false\n", false},
        {"a damaged answer", "korvane.daCaiDatLanDau=false\nkorvane.daChonSoNgayGiu=yes\n", false},
    };
    for (const auto& c : cac) {
        SCOPED_TRACE(c.ten);
        CoCaiDat co;
        co.viet(c.noiDung);
        // Each case starts from raw file text and a new object, so only the stored lines decide
        // the answer.
        EXPECT_EQ(co.tao()->daChonSoNgayGiu(), c.daChon);
    }
    CoCaiDat co;
    {
        const auto cd = co.tao();
        QSignalSpy doi(cd.get(), &CaiDat::daChonSoNgayGiuChanged);
        // On a new file, finishing the first run later does not count as a choice. Only the
        // explicit setter does, and it emits its signal once and persists.
        cd->setDaCaiDatLanDau(true);
        EXPECT_FALSE(cd->daChonSoNgayGiu()) << "finishing the first run is no choice of retention";
        cd->setDaChonSoNgayGiu(true);
        EXPECT_EQ(doi.count(), 1);
    }
    EXPECT_TRUE(co.tao()->daChonSoNgayGiu());
}
