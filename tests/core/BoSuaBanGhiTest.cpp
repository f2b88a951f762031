/*
 * Tests for BoSuaBanGhi, which edits video records already saved in a KhoDuLieu. It can link a
 * record to an order, save a returned-parcel declaration on it, and compare a scanned serial with
 * the serials packed for an order. Each test works on a real store in a temporary directory, run
 * by a fake clock and a fake capacity gauge. It checks three outputs: the sounds TiengBaoGhiLai
 * recorded, the notice and warning texts the fixture collected, and the records and log events
 * that reached disk. Write failures are forced by putting a plain file where the records directory
 * was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/BoSuaBanGhi.h"
#include "gia/core/TiengBaoGhiLai.h"
#include "gia/store/DoDungLuongGia.h"
#include "gia/store/DongHoGia.h"
#include "gia/store/KhoTrenDia.h"
#include "store/BanGhiVideo.h"
#include "store/KhoDuLieu.h"

namespace {

class BoSuaBanGhiTest : public ::testing::Test {
protected:
    // The store must open cleanly and be loaded before BoSuaBanGhi is built on it. The two lambdas
    // collect every notice and warning, so a test can check both that something was said and that
    // nothing was.
    void SetUp() override {
        ASSERT_TRUE(thuMuc.isValid());
        kho = std::make_unique<KhoDuLieu>(thuMuc.filePath("goc"), &dongHo,
                                          std::make_shared<DoDungLuongGia>(qint64(100) * 1024 * 1'048'576));
        ASSERT_FALSE(kho->moKho().has_value());
        kho->napTatCa(8);
        sua = std::make_unique<BoSuaBanGhi>(*kho, tieng);
        QObject::connect(sua.get(), &BoSuaBanGhi::thongBaoMoi, [this](const QString& vb) { thongBao.push_back(vb); });
        QObject::connect(sua.get(), &BoSuaBanGhi::loiMoi, [this](const QString& vb) { canhBao.push_back(vb); });
    }
    // Seeds a record both on disk and in the in-memory map, so that each edit starts from a state
    // the two agree on. The day in startedAt is the last character of the id, which is why every
    // id used here ends in a digit.
    BanGhiVideo luuSan(const QString& id, const QString& kind, const std::optional<QString>& orderId,
                       std::optional<QStringList> serials, bool daXoa = false) {
        BanGhiVideo bg;
        bg.id = id;
        bg.kind = kind;
        bg.code = "MA-" + id;
        bg.orderId = orderId;
        bg.serials = std::move(serials);
        bg.filePath = "/tmp/" + id + ".mp4";
        bg.fileName = id + ".mp4";
        bg.startedAt = "2026-12-0" + id.right(1) + "T08:00:00Z";
        bg.keepForever = false;
        if (daXoa) bg.deleted = true;
        kho->ghiBanGhiVideo(bg);
        kho->datVideo(bg);
        return bg;
    }
    // Removing the records directory and creating a file at its path makes later record writes
    // fail while memory keeps its state. This is how the failure branches are reached.
    void chanThuMucBanGhi() {
        ASSERT_TRUE(QDir(kho->thuMucBanGhiVideo()).removeRecursively());
        QFile chan(kho->thuMucBanGhiVideo());
        ASSERT_TRUE(chan.open(QIODevice::WriteOnly));
    }
    std::vector<BanGhiVideo> banGhiTrenDia() const { return kho_tren_dia::banGhi(*kho); }
    // Reads back the logged events of one kind; tests treat the last one as the newest.
    std::vector<nlohmann::json> nhatKy(const std::string& suKien) const { return kho_tren_dia::suKien(*kho, suKien); }
    QString thongBaoCuoi() const { return thongBao.empty() ? QString() : thongBao.back(); }

    QTemporaryDir thuMuc;
    DongHoGia dongHo;
    TiengBaoGhiLai tieng;
    std::unique_ptr<KhoDuLieu> kho;
    std::unique_ptr<BoSuaBanGhi> sua;
    std::vector<QString> thongBao;
    std::vector<QString> canhBao;
};

TEST_F(BoSuaBanGhiTest, GanDonThayNamTruongVaBaoTenKhach) {
    luuSan("v1", "pack", std::nullopt, QStringList{});
    DonHang don;
    don.id = "7001";
    don.orderNumber = "#7001";
    don.customerPhone = "0908";
    // Two tracking numbers are given so the checks below can show that only the first one is
    // copied onto the record.
    don.trackings = {MaVanDon{"VD-7001", std::nullopt}, MaVanDon{"VD-KHAC", std::nullopt}};
    // The notice names the customer when the order has a name and falls back to the order id when
    // it has none. The same record is relinked once for each case.
    const struct {
        std::optional<QString> tenKhach;
        const char* thongBao;
    } cac[] = {{QStringLiteral("Anh Minh"), "Đã gắn video vào đơn của Anh Minh."},
               {std::nullopt, "Đã gắn video vào đơn của 7001."}};
    for (const auto& c : cac) {
        don.customerName = c.tenKhach;
        tieng.cacTieng.clear();
        sua->ganDon("v1", don);
        const BanGhiVideo bg = kho->videoTheoId().value("v1");
        EXPECT_EQ(bg.orderId, QStringLiteral("7001"));
        EXPECT_EQ(bg.orderNumber, QStringLiteral("#7001"));
        EXPECT_EQ(bg.trackingNumber, QStringLiteral("VD-7001"));
        EXPECT_EQ(bg.customerName, c.tenKhach);
        EXPECT_EQ(bg.customerPhone, QStringLiteral("0908"));
        EXPECT_EQ(bg.kind, QStringLiteral("pack"));
        EXPECT_EQ(bg.code, "MA-v1");
        EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::daLuu});
        EXPECT_EQ(thongBaoCuoi(), QString::fromUtf8(c.thongBao));
        EXPECT_TRUE(canhBao.empty());
    }
    // One seeded record plus one new record for each successful link gives three, so each edit
    // appends a full record rather than changing the stored one.
    EXPECT_EQ(banGhiTrenDia().size(), 3u);
    const auto gan = nhatKy("relink");
    ASSERT_EQ(gan.size(), 2u);
    EXPECT_EQ(gan[0]["detail"], (nlohmann::json{{"id", "v1"}, {"orderId", "7001"}}));

    tieng.cacTieng.clear();
    sua->ganDon("khong-co", don);  // unknown id: nothing at all
    EXPECT_TRUE(tieng.cacTieng.empty());

    // With writes blocked, linking to another order must fail loudly: the error sound plays and
    // one warning with a fixed prefix is sent. Neither the in-memory record nor the relink log
    // changes.
    chanThuMucBanGhi();
    DonHang khac = don;
    khac.id = "7002";
    sua->ganDon("v1", khac);
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    ASSERT_EQ(canhBao.size(), 1u);
    EXPECT_TRUE(canhBao[0].startsWith(QStringLiteral("Không gắn được đơn: "))) << canhBao[0].toStdString();
    EXPECT_EQ(kho->videoTheoId().value("v1").orderId, QStringLiteral("7001"));
    EXPECT_EQ(nhatKy("relink").size(), 2u);
}

TEST_F(BoSuaBanGhiTest, ToKhaiHangHoanGiuMaiKhiCoVanDe) {
    const struct {
        QStringList tinhTrang;
        bool giuMai;
        LoaiTieng tieng;
    } cac[] = {
        {{"con-nguyen-seal"}, false, LoaiTieng::daLuu}, {{"co-vet-xuoc", "sai-serial"}, true, LoaiTieng::coLoi},
        {{"sai-san-pham"}, true, LoaiTieng::coLoi},     {{"thieu-phu-kien"}, true, LoaiTieng::coLoi},
        {{"SAI-SERIAL"}, false, LoaiTieng::daLuu},
    };
    int i = 0;
    for (const auto& c : cac) {
        SCOPED_TRACE(c.tinhTrang.join(",").toStdString());
        const QString id = QStringLiteral("h%1").arg(++i);
        luuSan(id, "pack", std::nullopt, QStringList{});
        KhaiBaoHoan khai;
        khai.reason = "giao-nham";
        khai.conditions = c.tinhTrang;
        khai.decision = "cho-xu-ly";
        khai.savedAt = "2026-12-10T09:00:00Z";
        tieng.cacTieng.clear();
        thongBao.clear();
        // Saving makes the record a return video whatever its kind was, stores the declaration as
        // given and posts no notice. The log gets the id, the decision and the comma-joined
        // conditions.
        EXPECT_TRUE(sua->luuToKhaiHangHoan(id, khai));
        const BanGhiVideo bg = kho->videoTheoId().value(id);
        EXPECT_EQ(bg.kind, QStringLiteral("return"));
        EXPECT_EQ(bg.returnInfo, khai);
        EXPECT_EQ(bg.keepForever, c.giuMai);
        EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{c.tieng});
        EXPECT_TRUE(thongBao.empty());
        EXPECT_EQ(nhatKy("return_info").back()["detail"],
                  (nlohmann::json{{"id", id.toStdString()},
                                  {"decision", "cho-xu-ly"},
                                  {"conditions", c.tinhTrang.join(",").toStdString()}}));
    }
    EXPECT_FALSE(sua->luuToKhaiHangHoan("khong-co", KhaiBaoHoan{}));

    // A failed write returns false and gives the error sound and a warning. h1 keeps the
    // declaration saved earlier in the loop.
    chanThuMucBanGhi();
    tieng.cacTieng.clear();
    EXPECT_FALSE(sua->luuToKhaiHangHoan("h1", KhaiBaoHoan{}));
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    ASSERT_EQ(canhBao.size(), 1u);
    EXPECT_TRUE(canhBao[0].startsWith(QStringLiteral("Không lưu được tờ khai mở kiện: ")));
    EXPECT_TRUE(kho->videoTheoId().value("h1").returnInfo.has_value());
}

// A declaration without a problem must not take back the keep-forever mark a record already has (for example from
// an earlier declaration that found one).
TEST_F(BoSuaBanGhiTest, ToKhaiKhongVanDeKhongBoDauGiuMai) {
    // keepForever is set and stored both on disk and in memory, so the save below starts from a
    // record that is already marked.
    BanGhiVideo bg = luuSan("k1", "return", std::nullopt, QStringList{});
    bg.keepForever = true;
    kho->ghiBanGhiVideo(bg);
    kho->datVideo(bg);
    KhaiBaoHoan khai;
    khai.conditions = QStringList{"con-nguyen-seal"};
    ASSERT_FALSE(khai.coVanDe());
    ASSERT_TRUE(sua->luuToKhaiHangHoan("k1", khai));
    EXPECT_EQ(kho->videoTheoId().value("k1").keepForever, true);
    // The newest record on disk must keep the mark too, not only the copy in memory.
    EXPECT_EQ(banGhiTrenDia().back().keepForever, true);
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::daLuu});
}

TEST_F(BoSuaBanGhiTest, DoiChieuSerialTheoCacTruongHop) {
    // Of the videos for order 8001, only s1 is a live pack video with serials, so only it feeds
    // the sent list. Serials from the return video s3 and the deleted s4 never match.
    luuSan("s1", "pack", QStringLiteral("8001"), QStringList{"SN-AB.12", "SN-X"});
    luuSan("s2", "pack", QStringLiteral("8001"), std::nullopt);
    luuSan("s3", "return", QStringLiteral("8001"), QStringList{"SN-TRA-VE"});
    luuSan("s4", "pack", QStringLiteral("8001"), QStringList{"SN-DA-XOA"}, true);
    luuSan("s5", "pack", QStringLiteral("8002"), std::nullopt);
    const QStringList daGui{"SN-AB.12", "SN-X"};
    using K = BoSuaBanGhi::KetLuanSerial;
    const struct {
        std::optional<QString> don;
        const char* nhan;
        BoSuaBanGhi::KetLuanSerial ketQua;
        QStringList ds;
    } cac[] = {
        {QStringLiteral("8001"), "  #sn ab-12  ", K::khop, daGui},
        {QStringLiteral("8001"), "sn-x", K::khop, daGui},
        {QStringLiteral("8001"), "SN-KHAC", K::khac, daGui},
        {QStringLiteral("8001"), "SN-TRA-VE", K::khac, daGui},  // a returns video's serial is not what was sent
        {QStringLiteral("8001"), "SN-DA-XOA", K::khac, daGui},
        {QStringLiteral("8001"), " - ", K::khongDoiChieu, daGui},
        {QStringLiteral("8002"), "SN-X", K::khongDoiChieu, {}},
        {std::nullopt, "SN-X", K::khongDoiChieu, {}},
    };
    for (const auto& c : cac) {
        SCOPED_TRACE(c.nhan);
        const auto [ketQua, ds] = sua->doiChieuSerial(c.don, QString::fromUtf8(c.nhan));
        EXPECT_EQ(ketQua, c.ketQua);
        EXPECT_EQ(ds, c.ds);
    }
}

}  // namespace
