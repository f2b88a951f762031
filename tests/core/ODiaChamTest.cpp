#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "LoiNhapXuatGia.h"
#include "common/CumThu.h"
#include "core/NhanVideoDoDang.h"
#include "core/ViecNenKhoiDong.h"
#include "gia/store/DonVaoKho.h"
#include "gia/store/KhoTrenDia.h"
#include "store/DongHo.h"
#include "store/NhatKy.h"
#include "store/TienIch.h"

using namespace std::chrono_literals;

namespace {

// One order per (id, shipping code), as a sync would have put them in the store.
void themDon(cum_thu::Cum& c, std::initializer_list<std::pair<const char*, const char*>> don) {
    for (const auto& [id, ma] : don) {
        DonHang d;
        d.id = id;
        d.orderNumber = QStringLiteral("#") + id;
        d.trackings = {MaVanDon{ma, QStringLiteral("SPX")}};
        d.createdAt = d.updatedAt = QStringLiteral("2026-12-01T08:00:00Z");
        donVaoKho(*c.kho, d);
    }
}

// The recording runs past its minimum length, then is stopped: its record, or none when the save failed or hung.
std::optional<BanGhiVideo> dungSauGiayRuoi(BoDieuPhoi& dp) {
    cum_thu::chay(1500);
    std::optional<std::optional<BanGhiVideo>> kq;
    dp.ketThucQuay([&](std::optional<BanGhiVideo> bg) { kq = bg; });
    if (!choDen([&] { return kq.has_value(); }, 60000)) return std::nullopt;
    return *kq;
}

// A data folder on a disk whose every sync takes a while (a busy USB drive): a label must start its recording
// without waiting for one, since each would hold both the start and the GUI thread; what the store keeps is
// synced as before, once the recording runs, and the recording is saved as usual.
TEST(ODiaCham, ALabelStartsItsRecordingWithoutWaitingForASync) {
    cum_thu::Cum c;
    LoiNhapXuatGia::TrongPhamVi tat;  // after c: disarmed first, so nothing is left waiting at the end
    BoDieuPhoi& dp = c.taoDieuPhoi();
    ASSERT_TRUE(c.moCamera());
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(c.thuMuc.path()).canonicalFilePath().toStdString(), 200ms);
    std::optional<int> daChoKhiBatDau;
    QObject::connect(&c.camera(), &CongCameraManHinh::dangGhiDoi, &c.camera(), [&](bool v) {
        if (v && !daChoKhiBatDau) daChoKhiBatDau = LoiNhapXuatGia::soLanDongBoCham();
    });
    dp.nhapMaTay(QStringLiteral("SPXCHAM01"));
    ASSERT_TRUE(c.choDangGhi(true));
    ASSERT_TRUE(daChoKhiBatDau);
    EXPECT_EQ(*daChoKhiBatDau, 0) << "syncs the start of the recording waited for";
    c.kho->nhatKy().choGhiXong();  // the start's line goes to the journal's writer, which may not have reached it
    EXPECT_GE(LoiNhapXuatGia::soLanDongBoCham(), 1) << "the start's journal line is synced all the same";

    const auto bg = dungSauGiayRuoi(dp);
    ASSERT_TRUE(bg) << dp.thongBao().value_or(QString()).toStdString();
    EXPECT_EQ(bg->code, QStringLiteral("SPXCHAM01"));
}

// The next parcel's label on such a disk: its recording starts as soon as the camera lets go of the last one,
// while that one's file is still being synced, judged, fingerprinted and recorded behind it. Both are saved,
// each with its own code and order, and the journal they leave chains and reads back with nothing unfinished.
TEST(ODiaCham, TheNextLabelIsFilmedWhileTheLastParcelIsStillBeingSaved) {
    cum_thu::Cum c;
    LoiNhapXuatGia::TrongPhamVi tat;
    themDon(c, {{"8101", "SPXSAU01"}, {"8102", "SPXSAU02"}});
    BoDieuPhoi& dp = c.taoDieuPhoi();
    ASSERT_TRUE(c.moCamera());
    std::vector<BanGhiVideo> daLuu;
    QObject::connect(&dp, &BoDieuPhoi::daLuuVideo, &dp, [&](const BanGhiVideo& bg) { daLuu.push_back(bg); });
    std::optional<size_t> daLuuKhiBatDauSau;
    QObject::connect(&c.camera(), &CongCameraManHinh::dangGhiDoi, &c.camera(), [&](bool v) {
        if (v && dp.maHienTai() == QStringLiteral("SPXSAU02")) daLuuKhiBatDauSau = daLuu.size();
    });
    dp.nhapMaTay(QStringLiteral("SPXSAU01"));
    ASSERT_TRUE(c.choDangGhi(true));
    cum_thu::chay(1500);
    // Every step of the first parcel's save waits at least one slow sync: its file, its record, its journal line.
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(c.thuMuc.path()).canonicalFilePath().toStdString(), 400ms);
    dp.nhapMaTay(QStringLiteral("SPXSAU02"));
    ASSERT_TRUE(choDen([&] { return daLuuKhiBatDauSau.has_value(); }, 60000));
    EXPECT_EQ(*daLuuKhiBatDauSau, 0u) << "the next parcel waited for the last one's record";
    EXPECT_EQ(dp.trangThai(), BoDieuPhoi::TrangThai::dangQuay);

    ASSERT_TRUE(choDen([&] { return daLuu.size() == 1; }, 60000)) << dp.thongBao().value_or(QString()).toStdString();
    EXPECT_EQ(daLuu[0].code, QStringLiteral("SPXSAU01"));
    EXPECT_EQ(daLuu[0].orderId, QStringLiteral("8101"));
    EXPECT_EQ(dp.trangThai(), BoDieuPhoi::TrangThai::dangQuay) << "the last parcel's save stopped the next one";
    const auto sau = dungSauGiayRuoi(dp);
    ASSERT_TRUE(sau) << dp.thongBao().value_or(QString()).toStdString();
    EXPECT_EQ(sau->code, QStringLiteral("SPXSAU02"));
    EXPECT_EQ(sau->orderId, QStringLiteral("8102"));
    ASSERT_TRUE(c.choNghi());
    for (const BanGhiVideo& bg : {daLuu[0], *sau}) {
        const auto vt = sha256CuaTep(bg.filePath);
        ASSERT_TRUE(vt) << bg.filePath.toStdString();
        EXPECT_EQ(vt->sha256, bg.sha256) << bg.code.toStdString();
    }
    EXPECT_TRUE(c.kho->nhatKy().kiemTra().ok);
    EXPECT_TRUE(NhanVideoDoDang::timTrongNhatKy(c.kho->nhatKy()).isEmpty());
}

// Every sync of the store's files (records, journal) is held until the test lets it go. A label starts its recording,
// the next parcel's label stops it (the month's first record, with its folder) and starts the next, and that one is
// stopped: the desk goes through all of it while not one of those syncs has ended, so the window never waited for
// one. Let go, both records and every journal line reach the disk, in the order sent, and chain.
TEST(ODiaCham, NoSyncOfTheDataFolderRunsOnTheGuiThread) {
    cum_thu::Cum c;
    LoiNhapXuatGia::TrongPhamVi tat;
    themDon(c, {{"8201", "SPXGUI01"}, {"8202", "SPXGUI02"}});
    BoDieuPhoi& dp = c.taoDieuPhoi();
    ASSERT_TRUE(c.moCamera());
    ASSERT_TRUE(QDir(c.kho->thuMucBanGhiVideo()).entryList({QStringLiteral("*.jsonl")}, QDir::Files).isEmpty())
        << "the first record must be the month's first";
    std::vector<BanGhiVideo> daLuu;
    QObject::connect(&dp, &BoDieuPhoi::daLuuVideo, &dp, [&](const BanGhiVideo& bg) { daLuu.push_back(bg); });
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(c.kho->thuMucGoc()).canonicalFilePath().toStdString() + "/data/", 60s);

    dp.nhapMaTay(QStringLiteral("SPXGUI01"));
    ASSERT_TRUE(c.choDangGhi(true));
    cum_thu::chay(1500);
    dp.nhapMaTay(QStringLiteral("SPXGUI02"));
    ASSERT_TRUE(choDen([&] {
        return dp.maHienTai() == QStringLiteral("SPXGUI02") && dp.trangThai() == BoDieuPhoi::TrangThai::dangQuay &&
               c.camera().dangGhi();
    }));
    cum_thu::chay(1500);
    std::optional<std::optional<BanGhiVideo>> kqSau;
    dp.ketThucQuay([&](std::optional<BanGhiVideo> bg) { kqSau = bg; });
    ASSERT_TRUE(c.choDangGhi(false));
    EXPECT_TRUE(daLuu.empty()) << "a record was saved while its sync was held";
    EXPECT_TRUE(choDen([] { return LoiNhapXuatGia::soDongBoDangCho() >= 1; })) << "no line reached its sync";
    EXPECT_EQ(LoiNhapXuatGia::soLanChoHetHan(), 0) << "a step of the desk waited for a sync";

    LoiNhapXuatGia::thaDongBo();
    ASSERT_TRUE(choDen([&] { return kqSau.has_value(); }, 60000)) << dp.thongBao().value_or(QString()).toStdString();
    ASSERT_TRUE(*kqSau) << dp.thongBao().value_or(QString()).toStdString();
    ASSERT_TRUE(c.choNghi());
    ASSERT_EQ(daLuu.size(), 2u);
    EXPECT_EQ(LoiNhapXuatGia::soLanChoHetHan(), 0);
    const auto banGhi = kho_tren_dia::banGhi(*c.kho);
    ASSERT_EQ(banGhi.size(), 2u);
    EXPECT_EQ(banGhi[0].code, QStringLiteral("SPXGUI01"));
    EXPECT_EQ(banGhi[1].code, QStringLiteral("SPXGUI02"));
    // B's start may be written before or after A's finish (A's save runs beside B's start); every reader pairs the
    // lines by code. What holds: each start before its own finish, starts and finishes each in the desk's order.
    std::vector<std::string> thuTu;
    for (const auto& j : kho_tren_dia::suKienTheoThuTu(*c.kho, {"rec_start", "rec_finish"}))
        thuTu.push_back(j["event"].get<std::string>() + " " + j["detail"]["code"].get<std::string>());
    const auto viTri = [&](const char* dong) { return std::find(thuTu.begin(), thuTu.end(), dong) - thuTu.begin(); };
    ASSERT_EQ(thuTu.size(), 4u);
    EXPECT_LT(viTri("rec_start SPXGUI01"), viTri("rec_finish SPXGUI01")) << ::testing::PrintToString(thuTu);
    EXPECT_LT(viTri("rec_start SPXGUI02"), viTri("rec_finish SPXGUI02")) << ::testing::PrintToString(thuTu);
    EXPECT_LT(viTri("rec_start SPXGUI01"), viTri("rec_start SPXGUI02")) << ::testing::PrintToString(thuTu);
    EXPECT_LT(viTri("rec_finish SPXGUI01"), viTri("rec_finish SPXGUI02")) << ::testing::PrintToString(thuTu);
    EXPECT_TRUE(c.kho->nhatKy().kiemTra().ok);
    EXPECT_TRUE(NhanVideoDoDang::timTrongNhatKy(c.kho->nhatKy()).isEmpty());
}

}  // namespace

namespace {

// The start-up work behind the desk, run on the cluster's store as start-up runs it, and its end.
struct ViecNenThu {
    ViecNenKhoiDong nen;
    bool xong = false;
    explicit ViecNenThu(KhoDuLieu& kho, int soNgayGiu) : nen(kho) {
        QObject::connect(&nen, &ViecNenKhoiDong::xong, [this] { xong = true; });
        nen.batDau({nullptr, {}, soNgayGiu, true});
    }
};

}  // namespace

// The retention cleanup of hundreds of old videos on a disk whose every sync is held: the desk takes a label and
// films it while the cleanup waits on its first sync, and no step of the desk waits for one. Let go, the cleanup
// journals every file it removed once, in a few events, and marks each record.
TEST(ODiaCham, TheStartUpCleanupOfHundredsOfOldVideosNeverHoldsTheDesk) {
    cum_thu::Cum c;
    LoiNhapXuatGia::TrongPhamVi tat;
    constexpr int soVideo = 700;
    const QString ngay = c.kho->thuMucVideo() + QStringLiteral("/2025/01/01");
    ASSERT_TRUE(QDir().mkpath(ngay));
    QList<BanGhiVideo> cu;
    for (int i = 0; i < soVideo; ++i) {
        BanGhiVideo v;
        v.id = QStringLiteral("cu%1").arg(i);
        v.code = QStringLiteral("SPXCU%1").arg(i);
        v.bytes = 4;
        v.startedAt = QDateTime::currentDateTimeUtc().addDays(-400).addSecs(i).toString(Qt::ISODate);
        v.filePath = ngay + QStringLiteral("/%1.mp4").arg(v.code);
        QFile f(v.filePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mp4\n");
        cu << v;
    }
    {
        // As an earlier run left them: the month's records on the disk, loaded.
        QByteArray dong;
        for (const BanGhiVideo& v : std::as_const(cu)) dong += v.thanhDong() + '\n';
        const QString tep = kho_tren_dia::tepBanGhiThangNay(*c.kho, DongHo::heThong());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tep).absolutePath()));
        QFile f(tep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dong);
        for (const BanGhiVideo& v : std::as_const(cu)) c.kho->datVideo(v);
    }
    BoDieuPhoi& dp = c.taoDieuPhoi();
    ASSERT_TRUE(c.moCamera());
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(c.thuMuc.path()).canonicalFilePath().toStdString(), 60s);

    ViecNenThu nen(*c.kho, 30);
    ASSERT_TRUE(choDen([] { return LoiNhapXuatGia::soDongBoDangCho() >= 1; })) << "the cleanup reached its first sync";
    dp.nhapMaTay(QStringLiteral("SPXDONDEP1"));
    ASSERT_TRUE(c.choDangGhi(true)) << dp.thongBao().value_or(QString()).toStdString();
    EXPECT_FALSE(nen.xong);
    EXPECT_EQ(LoiNhapXuatGia::soLanChoHetHan(), 0) << "a step of the desk waited for a sync";

    LoiNhapXuatGia::thaDongBo();
    ASSERT_TRUE(choDen([&] { return nen.xong; }, 120000));
    const auto bg = dungSauGiayRuoi(dp);
    ASSERT_TRUE(bg) << dp.thongBao().value_or(QString()).toStdString();
    EXPECT_EQ(LoiNhapXuatGia::soLanChoHetHan(), 0);
    qint64 soFile = 0;
    int soSuKien = 0;
    c.kho->nhatKy().docSuKien({"cleanup"}, [&](const NhatKy::SuKienDoc& sk) {
        soFile += sk.chiTiet("soFile").toLongLong();
        ++soSuKien;
    });
    EXPECT_EQ(soFile, soVideo);
    EXPECT_EQ(soSuKien, 2) << "two batches";
    for (const BanGhiVideo& v : cu) {
        EXPECT_TRUE(c.kho->videoTheoId().value(v.id).daXoa()) << v.id.toStdString();
        EXPECT_FALSE(QFileInfo::exists(v.filePath)) << v.id.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(bg->filePath)) << "the parcel filmed meanwhile";
    EXPECT_TRUE(c.kho->nhatKy().kiemTra().ok);
}

// Files found at start-up without their journal line are checked and fingerprinted behind the desk, their progress
// told on the way: with every sync of the data folder held, the desk films a label while the first found file's
// record waits, and a file the desk names meanwhile is never taken in. Let go, every found file is taken in once.
TEST(ODiaCham, FoundFilesAreJudgedBehindTheDeskAndTheirProgressTold) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) GTEST_SKIP() << "ffmpeg makes the files";
    cum_thu::Cum c;
    LoiNhapXuatGia::TrongPhamVi tat;
    const QString mau = c.thuMuc.filePath(QStringLiteral("mau.mp4"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-t", "1", "-c:v", "libx264",
              "-preset", "ultrafast", "-g", "15", "-movflags", "frag_keyframe+empty_moov+default_base_moof", mau});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
    constexpr int soTep = 12;
    const QDateTime luc = QDateTime::currentDateTime().addDays(-2);
    QStringList tim;
    for (int i = 0; i < soTep; ++i) {
        const QString duong = c.kho->thuMucVideo() + u'/' + luc.toString(QStringLiteral("yyyy/MM/dd")) +
                              QStringLiteral("/SPXTIM%1__").arg(i, 2, 10, QChar(u'0')) +
                              luc.addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + ".mp4";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(duong).absolutePath()));
        ASSERT_TRUE(QFile::copy(mau, duong));
        tim << duong;
    }
    BoDieuPhoi& dp = c.taoDieuPhoi();
    ASSERT_TRUE(c.moCamera());
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(c.kho->thuMucGoc()).canonicalFilePath().toStdString() + "/data/", 60s);

    ViecNenThu nen(*c.kho, 60);
    ASSERT_TRUE(choDen([] { return LoiNhapXuatGia::soDongBoDangCho() >= 1; })) << "no record reached its sync";
    EXPECT_TRUE(nen.nen.trangThai().startsWith(QStringLiteral("Đang kiểm tra video quay dở tìm thấy lúc mở ứng dụng")))
        << nen.nen.trangThai().toStdString();
    dp.nhapMaTay(QStringLiteral("SPXTIMNEN"));
    ASSERT_TRUE(c.choDangGhi(true)) << dp.thongBao().value_or(QString()).toStdString();
    EXPECT_EQ(LoiNhapXuatGia::soLanChoHetHan(), 0) << "a step of the desk waited for a sync";

    LoiNhapXuatGia::thaDongBo();
    ASSERT_TRUE(choDen([&] { return nen.xong; }, 120000));
    const auto bg = dungSauGiayRuoi(dp);
    ASSERT_TRUE(bg) << dp.thongBao().value_or(QString()).toStdString();
    QMap<QString, int> theoTep;
    for (const BanGhiVideo& v : c.kho->videoTheoId()) ++theoTep[v.filePath];
    for (const QString& tep : tim) EXPECT_EQ(theoTep.value(tep), 1) << tep.toStdString();
    EXPECT_EQ(theoTep.value(bg->filePath), 1) << "the parcel filmed meanwhile has its own record only";
    EXPECT_EQ(c.kho->videoTheoId().size(), soTep + 1);
    EXPECT_TRUE(c.kho->nhatKy().kiemTra().ok);
}
