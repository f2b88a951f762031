#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "KhoTam.h"
#include "gia/store/DonVaoKho.h"
#include "store/ChuyenThuMucGoc.h"
#include "store/NhatKy.h"

namespace {

DonHang donMa(const QString& id, const QString& ma) {
    DonHang d;
    d.id = id;
    d.createdAt = QStringLiteral("2026-03-01T08:00:00Z");
    d.trackings.append({ma, std::nullopt});
    return d;
}

QString tepDon(const QString& thang) {
    return QStringLiteral("data/orders/orders-%1.jsonl").arg(thang);
}

// The store on a folder of the first start, with one synced order and this run's first journal line.
struct KhoDauTien : KhoTam {
    KhoDauTien() {
        datGio(2026, 3, 14);
        kho->napTatCa(8);
        donVaoKho(*kho, donMa(QStringLiteral("D1"), QStringLiteral("VD1")));
        kho->nhatKy().ghi(QStringLiteral("app_start"));
    }
};

// A folder an earlier installation filled: one order and one video record of its own.
struct ThuMucCu : KhoTam {
    ThuMucCu() {
        vietTep(tepDon(QStringLiteral("2026-02")),
                donMa(QStringLiteral("D0"), QStringLiteral("VD0")).thanhDong() + '\n');
        BanGhiVideo v;
        v.id = QStringLiteral("V0");
        v.startedAt = QStringLiteral("2025-12-01T05:00:00Z");
        vietTep(QStringLiteral("data/recordings/recordings-2025-12.jsonl"), v.thanhDong() + '\n');
        kho.reset();
    }
};

}  // namespace

// The store moves its lock, its journal and the orders synced so far onto the new folder and reads what that
// folder already holds; the journal goes on there with an "app_start" of what was found, and the lines this run
// wrote before stay in the old folder, counted.
TEST(ChuyenThuMucGoc, ChuyenKhoaNhatKyVaDonSangThuMucMoi) {
    KhoDauTien cu;
    ThuMucCu moi;

    // Held by another process: refused, and the store keeps its folder and its lock.
    {
        KhoDuLieu khac(moi.goc());
        ASSERT_FALSE(khac.moKho().has_value());
        const auto kq = ChuyenThuMucGoc::chuyen(*cu.kho, moi.goc(), 30);
        ASSERT_TRUE(kq.loi.has_value());
        EXPECT_TRUE(kq.loi->contains(QStringLiteral("phiên Korvane Zize khác"))) << kq.loi->toStdString();
        EXPECT_EQ(cu.kho->thuMucGoc(), cu.goc());
        KhoDuLieu thu(cu.goc());
        EXPECT_TRUE(thu.moKho().has_value());  // still ours
    }

    const auto kq = ChuyenThuMucGoc::chuyen(*cu.kho, moi.goc(), 30);
    ASSERT_EQ(kq.loi, std::nullopt);
    EXPECT_EQ(kq.thuMucCu, cu.goc());
    EXPECT_EQ(kq.soDongNhatKyCu, 1);
    EXPECT_EQ(kq.soDonDaChep, 1);
    EXPECT_EQ(cu.kho->thuMucGoc(), moi.goc());
    EXPECT_TRUE(cu.kho->donTheoId().contains("D0"));
    EXPECT_TRUE(cu.kho->donTheoId().contains("D1"));
    EXPECT_TRUE(cu.kho->videoTheoId().contains("V0"));
    EXPECT_EQ(cu.kho->donTheoMa("VD1")->id, "D1");
    EXPECT_TRUE(moi.docTep(tepDon("2026-03")).contains("\"D1\""));
    cu.kho->nhatKy().ghi(QStringLiteral("rec_start"));
    const QByteArray nhatKyMoi = moi.docTep("data/app.log.jsonl");
    EXPECT_TRUE(nhatKyMoi.contains(R"("detail":{"don":"2","video":"1"},"event":"app_start")"))
        << nhatKyMoi.toStdString();
    EXPECT_LT(nhatKyMoi.indexOf("app_start"), nhatKyMoi.indexOf("rec_start"));
    EXPECT_FALSE(cu.docTep("data/app.log.jsonl").contains("rec_start"));
    EXPECT_EQ(cu.docTep("data/app.log.jsonl").count('\n'), 1) << "the line before the move stays where it was";
    EXPECT_TRUE(cu.kho->nhatKy().kiemTra().ok);
    {
        KhoDuLieu thu(cu.goc());
        EXPECT_FALSE(thu.moKho().has_value());  // the old folder is free again
        KhoDuLieu thuMoi(moi.goc());
        EXPECT_TRUE(thuMoi.moKho().has_value());
    }

    // Back to the first folder, as an owner going back in the wizard does: the videos the store now holds are
    // the folder's own, not this run's, so the second choice is taken as the first was.
    const auto lai = ChuyenThuMucGoc::chuyen(*cu.kho, cu.goc(), 30);
    ASSERT_EQ(lai.loi, std::nullopt);
    EXPECT_EQ(cu.kho->thuMucGoc(), cu.goc());
    EXPECT_FALSE(cu.kho->videoTheoId().contains("V0"));
    EXPECT_TRUE(cu.kho->donTheoId().contains("D0")) << "the orders synced so far go where the store goes";
}

// An order write the new folder refuses leaves everything where it was: the store on its folder with every order
// it had, its lock, its journal; nothing of the new folder kept locked.
TEST(ChuyenThuMucGoc, DonKhongGhiDuocThiGiuThuMucCu) {
    KhoDauTien cu;
    ThuMucCu moi;
    // Something that is no folder where the new folder's orders belong.
    QDir(moi.duongDan(QStringLiteral("data/orders"))).removeRecursively();
    moi.vietTep(QStringLiteral("data/orders"), "not a folder");

    const auto kq = ChuyenThuMucGoc::chuyen(*cu.kho, moi.goc(), 30);
    ASSERT_TRUE(kq.loi.has_value());
    EXPECT_TRUE(kq.loi->contains(QStringLiteral("đơn"))) << kq.loi->toStdString();
    EXPECT_EQ(cu.kho->thuMucGoc(), cu.goc());
    EXPECT_EQ(cu.kho->donTheoMa("VD1")->id, "D1");
    EXPECT_FALSE(cu.kho->donTheoId().contains("D0"));
    EXPECT_FALSE(cu.kho->videoTheoId().contains("V0"));
    cu.kho->nhatKy().ghi(QStringLiteral("rec_start"));
    EXPECT_TRUE(cu.docTep("data/app.log.jsonl").contains("rec_start"));
    EXPECT_FALSE(QFileInfo::exists(moi.duongDan("data/app.log.jsonl")));
    KhoDuLieu thuMoi(moi.goc());
    EXPECT_FALSE(thuMoi.moKho().has_value()) << "the new folder's lock was let go";
    KhoDuLieu thuCu(cu.goc());
    EXPECT_TRUE(thuCu.moKho().has_value()) << "the old one is still held";
}

// Once this run has saved a recording in the folder in use, the store stays: that video's record is there.
TEST(ChuyenThuMucGoc, DaLuuVideoLanNayThiKhongChuyen) {
    KhoDauTien cu;
    ThuMucCu moi;
    BanGhiVideo v;
    v.id = QStringLiteral("V1");
    v.filePath = cu.kho->duongDanVideoMoi(QStringLiteral("VD1"), QDateTime::currentDateTime(), false);
    bool xong = false;
    QObject nhan;
    cu.kho->ghiBanGhiVideoNen(v, QStringLiteral("rec_finish"), {}, &nhan, [&](std::optional<QString>) { xong = true; });
    ASSERT_TRUE(choDen([&] { return xong; }));
    const auto kq = ChuyenThuMucGoc::chuyen(*cu.kho, moi.goc(), 30);
    ASSERT_TRUE(kq.loi.has_value());
    EXPECT_TRUE(kq.loi->contains(QStringLiteral("đã lưu video"))) << kq.loi->toStdString();
    EXPECT_EQ(cu.kho->thuMucGoc(), cu.goc());
}
