#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "LoiNhapXuatGia.h"
#include "common/CumThu.h"
#include "core/CumDieuPhoi.h"
#include "gia/core/TiengBaoGhiLai.h"
#include "store/KhoDuLieu.h"

namespace {

const QString kDay = QStringLiteral(
    "Lỗi ổ đĩa: ổ đĩa đã đầy. Giải phóng chỗ trống (xoá bớt video cũ hoặc chép ra ổ khác) hoặc kiểm tra ổ, rồi quay "
    "lại.");

// The real engine and writer on a test pattern, with the coordinator's cues recorded.
struct CumGhiTieng {
    cum_thu::Cum c;
    TiengBaoGhiLai tieng;
    CameraEngine* cam = nullptr;
    std::unique_ptr<CumDieuPhoi> cum;

    CumGhiTieng() {
        auto engine = std::make_shared<CameraEngine>();
        cam = engine.get();
        BoDieuPhoi::PhuThuoc pt;
        pt.camera = cam;
        pt.tieng = &tieng;
        cum = std::make_unique<CumDieuPhoi>(*c.kho, *c.caiDat, std::move(pt), engine);
    }
    ~CumGhiTieng() { cum.reset(); }
    BoDieuPhoi& dp() const { return cum->dieuPhoi(); }
    bool moCamera() {
        cam->moCamera(QStringLiteral("lavfi:testsrc=size=640x360:rate=15"), QStringLiteral("640x360"));
        return choDen([this] { return cam->dangChay() && !cam->doPhanGiai().isEmpty(); });
    }
    bool choNghi() {
        return choDen([this] { return dp().trangThai() == BoDieuPhoi::TrangThai::nghi && !cam->dangGhi(); });
    }
    int soLoi() const { return int(std::count(tieng.cacTieng.begin(), tieng.cacTieng.end(), LoaiTieng::coLoi)); }
    std::string chuDaHien() const {
        return (dp().thongBao().value_or(QString()) + u'|' + dp().canhBao().value_or(QString()) + u'|' +
                cam->loiCamera())
            .toStdString();
    }
};

}  // namespace

// A disk full for a moment in the middle of a recording, made with the fault library: every write of the video file
// fails with ENOSPC. The desk hears the error cue at once, the recording state ends, and the message names the code
// left without evidence, without waiting for the next label; once the space is back, the next label is filmed and
// saved.
TEST(ODiaDay, DayGiuaChungThiBaoNgayKemMa) {
    CumGhiTieng g;
    ASSERT_TRUE(g.moCamera());
    BoDieuPhoi& dp = g.dp();
    dp.nhapMaTay(QStringLiteral("SPXDAY01"));
    ASSERT_TRUE(choDen([&] { return g.cam->giayDaGhi() >= 1; })) << g.chuDaHien();
    const auto truoc = g.tieng.cacTieng.size();
    {
        LoiNhapXuatGia::TrongPhamVi tat;
        LoiNhapXuatGia::hetChoKhiGhi(QFileInfo(g.c.kho->thuMucVideo()).canonicalFilePath().toStdString());
        // Nothing but the disk tells the coordinator: no label, no button.
        ASSERT_TRUE(g.choNghi()) << g.chuDaHien();
        EXPECT_GE(LoiNhapXuatGia::soLanDaLoi(), 1);
    }
    EXPECT_EQ(std::vector<LoaiTieng>(g.tieng.cacTieng.begin() + qsizetype(truoc), g.tieng.cacTieng.end()),
              std::vector<LoaiTieng>{LoaiTieng::coLoi});
    EXPECT_EQ(dp.thongBao(),
              QStringLiteral("Mã SPXDAY01 CHƯA có bằng chứng: Đang quay thì không ghi được file video. ") + kDay);
    EXPECT_TRUE(dp.thongBaoLaLoi());
    EXPECT_EQ(dp.canhBao(), dp.thongBao());
    EXPECT_FALSE(dp.donHienTaiDaLuu());
    EXPECT_EQ(g.chuDaHien().find("No space"), std::string::npos) << g.chuDaHien();
    EXPECT_TRUE(g.c.kho->videoTheoId().isEmpty());

    // The space is back: the next parcel is filmed and saved, and the failure sounded once.
    dp.nhapMaTay(QStringLiteral("SPXDAY02"));
    ASSERT_TRUE(choDen([&] { return g.cam->giayDaGhi() >= 1; })) << g.chuDaHien();
    dp.ketThucQuay();
    ASSERT_TRUE(g.choNghi());
    ASSERT_TRUE(choDen([&] { return dp.banGhiVuaLuu().has_value(); })) << g.chuDaHien();
    EXPECT_EQ(dp.banGhiVuaLuu()->code, QStringLiteral("SPXDAY02"));
    EXPECT_EQ(g.soLoi(), 1);
}

// A disk that stays full: whether the data folder's write probe meets it or only the video file does, the desk is
// told in its own words that the disk is full, never in the system's English, and no recording is left showing.
TEST(ODiaDay, DayHanThiNoiBangLoiODia) {
    for (const bool caThuMuc : {true, false}) {
        SCOPED_TRACE(caThuMuc ? "the whole data folder" : "the videos only");
        CumGhiTieng g;
        ASSERT_TRUE(g.moCamera());
        BoDieuPhoi& dp = g.dp();
        LoiNhapXuatGia::TrongPhamVi tat;
        LoiNhapXuatGia::hetChoKhiGhi(
            QFileInfo(caThuMuc ? g.c.kho->thuMucGoc() : g.c.kho->thuMucVideo()).canonicalFilePath().toStdString());
        dp.nhapMaTay(QStringLiteral("SPXDAYHAN"));
        ASSERT_TRUE(choDen([&] { return g.soLoi() == 1; })) << g.chuDaHien();
        ASSERT_TRUE(g.choNghi()) << g.chuDaHien();
        cum_thu::chay(300);
        EXPECT_EQ(g.soLoi(), 1);
        EXPECT_EQ(dp.thongBao(),
                  caThuMuc ? QStringLiteral("Không ghi được vào thư mục dữ liệu. ") + kDay
                           : QStringLiteral("Mã SPXDAYHAN CHƯA có bằng chứng: Không ghi được file video. ") + kDay);
        EXPECT_EQ(g.chuDaHien().find("No space"), std::string::npos) << g.chuDaHien();
        EXPECT_TRUE(g.c.kho->videoTheoId().isEmpty());
    }
}
