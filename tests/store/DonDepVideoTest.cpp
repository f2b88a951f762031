#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <limits>
#include <nlohmann/json.hpp>

#include "KhoTam.h"
#include "LoiNhapXuatGia.h"
#include "store/DinhDangISO.h"
#include "store/NhatKy.h"

namespace {

struct DonDepTam : KhoTam {
    QString videos;

    explicit DonDepTam(bool nap = true) {
        datGio(2026, 3, 31, 12);
        if (nap) kho->napTatCa(8);
        videos = kho->thuMucVideo();
    }

    // A record with a real file under videos/ (or at the given path), started giayTruoc seconds ago.
    BanGhiVideo them(const QString& id, qint64 giayTruoc, const QString& duongDanTep = {}, qint64 soByte = 1000) {
        BanGhiVideo v;
        v.id = id;
        v.bytes = soByte;
        const auto bd = dongHo.gioThuc() - std::chrono::seconds(giayTruoc);
        v.startedAt = dinhDangISO().dinhDang(bd);
        v.filePath =
            duongDanTep.isEmpty() ? videos + QStringLiteral("/2026/01/01/") + id + QStringLiteral(".mp4") : duongDanTep;
        QDir().mkpath(QFileInfo(v.filePath).absolutePath());
        QFile f(v.filePath);
        if (f.open(QIODevice::WriteOnly)) f.write("mp4");
        kho->datVideo(v);
        return v;
    }
    // The same record on the disk too, as a finished recording left it.
    BanGhiVideo themDaGhi(const QString& id, qint64 giayTruoc) {
        const BanGhiVideo v = them(id, giayTruoc);
        kho->ghiBanGhiVideo(v);
        return v;
    }
};

struct SuKienDonDep {
    qint64 soFile = 0;
    qint64 soByte = 0;
    QString lan, dot;
};

QList<SuKienDonDep> suKienDonDep(KhoDuLieu& kho) {
    QList<SuKienDonDep> ra;
    kho.nhatKy().docSuKien({"cleanup"}, [&](const NhatKy::SuKienDoc& sk) {
        ra.append({sk.chiTiet("soFile").toLongLong(), sk.chiTiet("soByte").toLongLong(), sk.chiTiet("lan"),
                   sk.chiTiet("dot")});
    });
    return ra;
}

qint64 tongSoFile(KhoDuLieu& kho) {
    qint64 n = 0;
    for (const SuKienDonDep& s : suKienDonDep(kho)) n += s.soFile;
    return n;
}

QByteArray mucDanhSach(const QString& lan, const QString& dot, const BanGhiVideo& v, const QString& duongDan = {}) {
    nlohmann::ordered_json j = {{"lan", lan.toStdString()}};
    if (!dot.isEmpty()) j["dot"] = dot.toStdString();
    j["id"] = v.id.toStdString();
    j["filePath"] = (duongDan.isEmpty() ? v.filePath : duongDan).toStdString();
    j["bytes"] = v.bytes;
    return QByteArray::fromStdString(j.dump()) + '\n';
}

}  // namespace

TEST(DonDepVideo, MocCatVaCacTruongHopBoQua) {
    DonDepTam t;
    const qint64 ngay30 = 30 * 86400;
    t.them(QStringLiteral("cu"), ngay30 + 1);
    t.them(QStringLiteral("moc"), ngay30);
    auto giu = t.them(QStringLiteral("giu"), ngay30 * 2);
    giu.keepForever = true;
    t.kho->datVideo(giu);
    auto daXoa = t.them(QStringLiteral("daxoa"), ngay30 * 2);
    daXoa.deleted = true;
    t.kho->datVideo(daXoa);
    auto mat = t.them(QStringLiteral("mat"), ngay30 * 2);
    QFile::remove(mat.filePath);
    auto phanGiay = t.them(QStringLiteral("phangiay"), ngay30 * 2);
    phanGiay.startedAt = QStringLiteral("2026-01-01T00:00:00.250Z");
    t.kho->datVideo(phanGiay);
    auto khongGio = t.them(QStringLiteral("khonggio"), ngay30 * 2);
    khongGio.startedAt = QStringLiteral("2026-01-01T00:00:00");
    t.kho->datVideo(khongGio);
    // Outside videos/: a sibling folder, ".." components, a symbolic link out, and the folder itself.
    t.them(QStringLiteral("ngoai"), ngay30 * 2, t.duongDan(QStringLiteral("khac/ngoai.mp4")));
    t.them(QStringLiteral("chamcham"), ngay30 * 2, t.videos + QStringLiteral("/../khac/cc.mp4"));
    const auto dich = t.them(QStringLiteral("dich"), ngay30 * 2, t.duongDan(QStringLiteral("khac/dich.mp4")));
    QFile::link(dich.filePath, t.videos + QStringLiteral("/lien-ket.mp4"));
    auto lienKet = dich;
    lienKet.id = QStringLiteral("lienket");
    lienKet.filePath = t.videos + QStringLiteral("/lien-ket.mp4");
    t.kho->datVideo(lienKet);
    t.them(QStringLiteral("chinhno"), ngay30 * 2, t.videos);
    QDir(t.videos).mkpath(".");

    const auto kq = t.donDep(30);
    EXPECT_EQ(kq.soFile, 2);
    EXPECT_EQ(kq.soByte, 2000);
    EXPECT_FALSE(kq.loi);
    const auto& v = t.kho->videoTheoId();
    for (const char* id : {"cu", "phangiay"}) {
        EXPECT_TRUE(v.value(id).daXoa()) << id;
        EXPECT_FALSE(QFileInfo::exists(v.value(id).filePath)) << id;
    }
    for (const char* id : {"moc", "giu", "khonggio", "ngoai", "chamcham", "dich", "lienket"})
        EXPECT_TRUE(QFileInfo::exists(v.value(id).filePath)) << id;
    EXPECT_FALSE(v.value("mat").deleted) << "a record whose file is already gone is left unmarked";
    EXPECT_FALSE(v.value("moc").deleted);
    EXPECT_TRUE(QFileInfo(t.videos).isDir());

    // The deletions were appended: a reload sees them, and the journal has one cleanup line, the run's first batch.
    t.moLai(true);
    EXPECT_TRUE(t.kho->videoTheoId().value("cu").daXoa());
    const QByteArray nk = t.docTep(QStringLiteral("data/app.log.jsonl"));
    EXPECT_EQ(nk.count('\n'), 1);
    const auto dongNk = nlohmann::json::parse(nk.toStdString());
    EXPECT_EQ(dongNk["event"], "cleanup");
    EXPECT_EQ(dongNk["detail"]["soByte"], "2000");
    EXPECT_EQ(dongNk["detail"]["soFile"], "2");
    EXPECT_EQ(dongNk["detail"]["lan"].get<std::string>().size(), 36u) << "the run's id";
    EXPECT_EQ(dongNk["detail"]["dot"], "1") << "its batch";
    EXPECT_FALSE(QFileInfo::exists(t.kho->tepDanhSachDonDep())) << "the list goes once its batch is journalled";
}

// A run of 1,200 files goes in batches of 500: one event each, and a handful of syncs each, where it took two per
// file before.
TEST(DonDepVideo, MoiLoMotSuKienVaVaiLanDongBo) {
    DonDepTam t;
    LoiNhapXuatGia::TrongPhamVi tat;
    constexpr int soVideo = 1200;
    for (int i = 0; i < soVideo; ++i) t.them(QStringLiteral("v%1").arg(i, 4, 10, QChar(u'0')), 400 * 86400 - i);
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(t.goc()).canonicalFilePath().toStdString(), std::chrono::milliseconds(1));

    const auto kq = t.donDep(30);
    EXPECT_EQ(kq.soFile, soVideo);
    const auto suKien = suKienDonDep(*t.kho);
    ASSERT_EQ(suKien.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(suKien[i].dot, QString::number(i + 1));
        EXPECT_EQ(suKien[i].lan, suKien[0].lan);
        EXPECT_EQ(suKien[i].soFile, i < 2 ? 500 : 200);
    }
    EXPECT_LE(LoiNhapXuatGia::soLanDongBoCham(), 3 * 8) << "syncs of the data folder for three batches";
    t.moLai(true);
    for (const BanGhiVideo& v : t.kho->videoTheoId()) EXPECT_TRUE(v.daXoa()) << v.id.toStdString();
    EXPECT_EQ(QDir(t.videos + QStringLiteral("/2026/01/01")).entryList(QDir::Files).size(), 0);
}

// A batch cut short by a crash at each of its steps: the next run journals each file the batch removed exactly
// once, under the batch's run and number, marks its record, and then goes on with the rest.
TEST(DonDepVideo, ChetOMoiBuocCuaLoMoiTepGhiMotLan) {
    const QString lan = QStringLiteral("11111111-2222-3333-4444-555555555555");
    const struct {
        const char* ten;
        int daXoa;        // files the batch removed
        bool rach;        // its list torn in its third line
        bool coSuKien;    // its event written
        bool daDanhDau;   // its records marked
        bool cuKhongDot;  // a list of the version that journalled a run in one event
        qint64 soCuaLo;   // files the crashed batch's events count in the end
    } cac[] = {
        {"after naming its files", 0, false, false, false, false, 0},
        {"after removing the first file", 1, false, false, false, false, 1},
        {"after removing every file and syncing their folder", 3, false, false, false, false, 3},
        {"with its list torn in the third line", 2, true, false, false, false, 2},
        {"after its event, before its records", 3, false, true, false, false, 3},
        {"after its records, before its list went", 3, false, true, true, false, 3},
        {"in a list of the earlier version, after two removals", 2, false, false, false, true, 2},
    };
    for (const auto& c : cac) {
        SCOPED_TRACE(c.ten);
        DonDepTam t;
        const QList<BanGhiVideo> v{t.themDaGhi("a", 400 * 86400), t.themDaGhi("b", 300 * 86400),
                                   t.themDaGhi("c", 200 * 86400)};
        const QString dot = c.cuKhongDot ? QString() : QStringLiteral("1");
        QByteArray danhSach;
        for (int i = 0; i < 3; ++i) danhSach += mucDanhSach(lan, dot, v[i]);
        if (c.rach) danhSach.chop(mucDanhSach(lan, dot, v[2]).size() - 20);
        t.vietTep(QStringLiteral("data/.don-dep.jsonl"), danhSach);
        for (int i = 0; i < c.daXoa; ++i) ASSERT_TRUE(QFile::remove(v[i].filePath));
        if (c.coSuKien)
            t.kho->nhatKy().ghi(QStringLiteral("cleanup"),
                                {{"soFile", QString::number(c.daXoa)}, {"soByte", "3000"}, {"lan", lan}, {"dot", dot}});
        if (c.daDanhDau) {
            for (int i = 0; i < c.daXoa; ++i) {
                BanGhiVideo x = v[i];
                x.deleted = true;
                t.kho->ghiBanGhiVideo(x);
            }
        }

        // Started again, as after the crash.
        t.moLai(true);
        t.donDep(30);
        EXPECT_EQ(tongSoFile(*t.kho), 3) << "every removed file journalled once";
        qint64 soCuaLo = 0;
        int soSuKienCuaLo = 0;
        for (const SuKienDonDep& s : suKienDonDep(*t.kho)) {
            if (s.lan != lan) continue;
            soCuaLo += s.soFile;
            ++soSuKienCuaLo;
            EXPECT_EQ(s.dot, dot);
        }
        EXPECT_EQ(soCuaLo, c.soCuaLo) << "the counts split as the removals happened";
        EXPECT_LE(soSuKienCuaLo, 1);
        for (const BanGhiVideo& x : v) {
            EXPECT_FALSE(QFileInfo::exists(x.filePath)) << x.id.toStdString();
            EXPECT_TRUE(t.kho->videoTheoId().value(x.id).daXoa()) << x.id.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(t.kho->tepDanhSachDonDep()));
        EXPECT_TRUE(t.kho->nhatKy().kiemTra().ok);

        // Loaded again, the marks hold, and a run finds nothing more to journal.
        t.moLai(true);
        for (const BanGhiVideo& x : v) EXPECT_TRUE(t.kho->videoTheoId().value(x.id).daXoa()) << x.id.toStdString();
        EXPECT_EQ(t.donDep(30).soFile, 0);
        EXPECT_EQ(tongSoFile(*t.kho), 3);
    }
}

// A list that was not written by the cleanup as it stands: only the files it really removed, from videos/ of the
// folder in use, are journalled, once each, and no record is marked that the rules leave alone.
TEST(DonDepVideo, DanhSachDocHaiChiGhiTepThatSuBiXoa) {
    DonDepTam t;
    const QString l1 = QStringLiteral("L1"), l2 = QStringLiteral("L2");
    const qint64 cu = 300 * 86400;
    QByteArray ds;
    const auto boTep = [](const BanGhiVideo& v) { EXPECT_TRUE(QFile::remove(v.filePath)) << v.id.toStdString(); };

    const auto hop = t.themDaGhi("hop", cu);
    boTep(hop);
    ds += mucDanhSach(l1, "1", hop);
    // A record past any real size, and a list that says more: neither carries the sum past what holds.
    auto lon = t.them("lon", cu, {}, std::numeric_limits<qint64>::max());
    t.kho->ghiBanGhiVideo(lon);
    boTep(lon);
    auto lonTrongDs = lon;
    lonTrongDs.bytes = std::numeric_limits<qint64>::max();
    ds += mucDanhSach(l1, "1", lonTrongDs);
    // One file under two runs.
    const auto haiLan = t.themDaGhi("hailan", cu);
    boTep(haiLan);
    ds += mucDanhSach(l1, "1", haiLan);
    ds += mucDanhSach(l2, "1", haiLan);
    // Outside videos/.
    const auto ngoai = t.them("ngoai", cu, t.duongDan("khac/ngoai.mp4"));
    t.kho->ghiBanGhiVideo(ngoai);
    boTep(ngoai);
    ds += mucDanhSach(l1, "1", ngoai);
    ds += mucDanhSach(l1, "1", hop, t.videos + "/../khac/ngoai.mp4");
    // A file that never existed: the record's own file is elsewhere and still there; and a record nobody has.
    const auto khac = t.themDaGhi("khac", cu);
    ds += mucDanhSach(l1, "1", khac, t.videos + "/2026/01/01/chua-tung-co.mp4");
    BanGhiVideo bia = hop;
    bia.id = "bia";
    bia.filePath = t.videos + "/2026/01/01/bia.mp4";
    ds += mucDanhSach(l1, "1", bia);
    // Kept for ever, its file moved away by the owner; marked deleted already; started two days ago.
    for (const auto& [id, co] :
         {std::pair{"giu", &BanGhiVideo::keepForever}, std::pair{"daxoa", &BanGhiVideo::deleted}}) {
        auto v = t.them(id, cu);
        v.*co = true;
        t.kho->datVideo(v);
        t.kho->ghiBanGhiVideo(v);
        boTep(v);
        ds += mucDanhSach(l1, "1", v);
    }
    const auto moi = t.themDaGhi("moi", 2 * 86400);
    boTep(moi);
    ds += mucDanhSach(l1, "1", moi);
    // Lines that are no line of the list: too long, nested past the parser's limit, malformed, with a NUL byte,
    // not an object, a run that is no text; and the last one torn. Each names a record whose file is gone.
    QStringList hong;
    for (const char* id : {"dai", "sau", "hong", "nul", "mang", "so", "rach"}) {
        const auto x = t.themDaGhi(id, cu);
        boTep(x);
        hong << x.id;
    }
    QByteArray dai = mucDanhSach(l1, "1", t.kho->videoTheoId().value("dai"));
    dai.insert(1, "\"dem\":\"" + QByteArray(70 * 1024, 'x') + "\",");
    ds += dai;
    QByteArray sau = mucDanhSach(l1, "1", t.kho->videoTheoId().value("sau"));
    sau.insert(1, "\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + ",");
    ds += sau;
    ds += mucDanhSach(l1, "1", t.kho->videoTheoId().value("hong")).replace("\"id\"", "\"id\"::");
    ds += mucDanhSach(l1, "1", t.kho->videoTheoId().value("nul")).replace("\"lan\"", QByteArray("\"la\0n\"", 7));
    ds += "[" + mucDanhSach(l1, "1", t.kho->videoTheoId().value("mang")).trimmed() + "]\n";
    ds += mucDanhSach(l1, "1", t.kho->videoTheoId().value("so")).replace("\"L1\"", "11");
    ds += "not json at all\n";
    ds += mucDanhSach(l1, "1", t.kho->videoTheoId().value("rach")).left(40);
    t.vietTep(QStringLiteral("data/.don-dep.jsonl"), ds);

    t.moLai(true);
    const auto kq = t.donDep(30, false);
    EXPECT_FALSE(kq.loi);
    const auto suKien = suKienDonDep(*t.kho);
    ASSERT_EQ(suKien.size(), 1) << "only the first run has files to journal";
    EXPECT_EQ(suKien[0].lan, l1);
    EXPECT_EQ(suKien[0].soFile, 3) << "hop, lon and hailan";
    EXPECT_EQ(suKien[0].soByte, 2000 + (qint64(1) << 50)) << "each record's size bounded, the sum too";
    EXPECT_EQ(kq.soFile, 3);
    const auto& v = t.kho->videoTheoId();
    for (const char* id : {"hop", "lon", "hailan"}) EXPECT_TRUE(v.value(id).daXoa()) << id;
    for (const char* id : {"ngoai", "khac", "moi"}) EXPECT_FALSE(v.value(id).daXoa()) << id;
    EXPECT_TRUE(QFileInfo::exists(khac.filePath)) << "a line naming another path removes nothing";
    EXPECT_TRUE(v.value("giu").giuMai());
    EXPECT_FALSE(v.value("giu").daXoa()) << "a record kept for ever stays in lookup";
    for (const QString& id : hong) EXPECT_FALSE(v.value(id).daXoa()) << id.toStdString();
    EXPECT_FALSE(QFileInfo::exists(t.kho->tepDanhSachDonDep()));
    t.moLai(true);
    EXPECT_TRUE(t.kho->videoTheoId().value("hailan").daXoa());
    EXPECT_FALSE(t.kho->videoTheoId().value("giu").daXoa());
}

// A run whose event cannot be written keeps its list, and the next run journals its files from it.
TEST(DonDepVideo, NhatKyKhongGhiDuocGiuDanhSach) {
    DonDepTam t;
    const auto a = t.themDaGhi("a", 400 * 86400);
    const auto b = t.themDaGhi("b", 300 * 86400);
    // Something that is no file where the journal belongs: every append fails.
    ASSERT_TRUE(QDir().mkpath(t.kho->nhatKy().duongDan()));
    const auto kq = t.donDep(30);
    EXPECT_EQ(kq.soFile, 0) << "nothing could be journalled";
    EXPECT_TRUE(kq.loi);
    EXPECT_TRUE(QFileInfo::exists(t.kho->tepDanhSachDonDep()));
    EXPECT_FALSE(QFileInfo::exists(a.filePath));
    EXPECT_TRUE(t.kho->videoTheoId().value("a").daXoa()) << "its file is gone, and lookup says so";

    ASSERT_TRUE(QDir(t.kho->nhatKy().duongDan()).removeRecursively());
    t.moLai(true);
    EXPECT_FALSE(t.kho->videoTheoId().value("a").daXoa()) << "the record could not be marked on the disk";
    t.themDaGhi("c", 200 * 86400);
    EXPECT_EQ(t.donDep(30).soFile, 3);
    EXPECT_EQ(tongSoFile(*t.kho), 3);
    EXPECT_EQ(suKienDonDep(*t.kho).size(), 2) << "the cut-short batch's event, then this run's";
    EXPECT_FALSE(QFileInfo::exists(t.kho->tepDanhSachDonDep()));
    t.moLai(true);
    for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(t.kho->videoTheoId().value(id).daXoa()) << id;
    (void)b;
}

TEST(DonDepVideo, KhongXoaGiKhiGiuQuaNganChuaChonHoacKhongCoGiDeXoa) {
    for (int soNgay : {0, -5, 6}) {
        DonDepTam t;
        const auto v = t.them(QStringLiteral("v"), 400 * 86400);
        EXPECT_EQ(t.donDep(soNgay).soFile, 0) << soNgay;
        EXPECT_TRUE(QFileInfo::exists(v.filePath)) << soNgay;
        EXPECT_FALSE(QFileInfo::exists(t.kho->nhatKy().duongDan())) << soNgay;
    }
    {
        // Retention not chosen yet: nothing goes, but what a crashed run removed is still journalled.
        DonDepTam t;
        const auto cu = t.themDaGhi(QStringLiteral("cu"), 400 * 86400);
        const auto daXoa = t.themDaGhi(QStringLiteral("daxoa"), 400 * 86400);
        t.vietTep(QStringLiteral("data/.don-dep.jsonl"), mucDanhSach("L", "1", daXoa));
        ASSERT_TRUE(QFile::remove(daXoa.filePath));
        t.moLai(true);
        EXPECT_EQ(t.donDep(30, false).soFile, 1);
        EXPECT_TRUE(QFileInfo::exists(cu.filePath));
        EXPECT_FALSE(t.kho->videoTheoId().value("cu").daXoa());
        EXPECT_TRUE(t.kho->videoTheoId().value("daxoa").daXoa());
    }
    DonDepTam t;
    t.them(QStringLiteral("moi"), 86400);
    EXPECT_EQ(t.donDep(7).soFile, 0);
    EXPECT_FALSE(QFileInfo::exists(t.kho->nhatKy().duongDan())) << "a cleanup that removes nothing journals nothing";
    // The shortest retention the settings offer still cleans up.
    const auto cu = t.them(QStringLiteral("cu"), 7 * 86400 + 1);
    EXPECT_EQ(t.donDep(7).soFile, 1);
    EXPECT_FALSE(QFileInfo::exists(cu.filePath));
    EXPECT_TRUE(QFileInfo::exists(t.kho->nhatKy().duongDan()));
}

namespace {

// A small volume of its own for the data folder, unmounted when the test ends; none where the machine does not
// let the test mount one.
struct ODayTam {
    QTemporaryDir tam;
    QString goc = tam.filePath(QStringLiteral("o"));
    bool daGan = false;
    ODayTam() {
        QDir().mkpath(goc);
        daGan = ::mount("tmpfs", QFile::encodeName(goc).constData(), "tmpfs", 0, "size=2m") == 0;
    }
    ~ODayTam() {
        if (daGan) ::umount2(QFile::encodeName(goc).constData(), MNT_DETACH);
    }
    // Writes until the volume takes no more.
    static void lapDay(const QString& duongDan) {
        QFile f(duongDan);
        if (!f.open(QIODevice::WriteOnly)) return;
        const QByteArray khoi(4096, 'x');
        while (f.write(khoi) == khoi.size() && f.flush()) {
        }
    }
};

}  // namespace

// A data folder on a volume full to its last block: its expired videos are freed all the same, each journalled
// once, and the journal and the records take their lines once there is room.
TEST(DonDepVideo, ODayDenKhoiCuoiVanDuocGiaiPhong) {
    ODayTam o;
    if (!o.daGan) GTEST_SKIP() << "this machine does not let the test mount a small volume";
    DongHoGia dongHo;
    dongHo.datGiayThuc(1'775'000'000);
    QList<BanGhiVideo> cacVideo;
    {
        KhoDuLieu kho(o.goc, &dongHo);
        kho.napTatCa(8);
        kho.nhatKy().ghi(QStringLiteral("app_start"));
        for (int i = 0; i < 4; ++i) {
            BanGhiVideo v;
            v.id = QStringLiteral("v%1").arg(i);
            v.bytes = 256 * 1024;
            v.startedAt = dinhDangISO().dinhDang(dongHo.gioThuc() - std::chrono::hours(24 * (100 + i)));
            v.filePath = kho.thuMucVideo() + QStringLiteral("/2025/12/01/v%1.mp4").arg(i);
            QDir().mkpath(QFileInfo(v.filePath).absolutePath());
            QFile f(v.filePath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(QByteArray(int(v.bytes), 'v')), v.bytes);
            f.close();
            kho.ghiBanGhiVideo(v);
            cacVideo << v;
        }
    }
    ODayTam::lapDay(o.goc + QStringLiteral("/lap-day.bin"));
    {
        // Full: not even a line fits.
        QFile thu(o.goc + QStringLiteral("/data/thu.txt"));
        ASSERT_TRUE(thu.open(QIODevice::WriteOnly));
        EXPECT_TRUE(thu.write(QByteArray(8192, 'x')) < 8192 || !thu.flush());
        thu.close();
        thu.remove();
    }

    {
        KhoDuLieu kho(o.goc, &dongHo);
        kho.napTatCa(8);
        const auto kq = KhoTam::chayDonDep(kho, 60);
        EXPECT_FALSE(kq.loi) << kq.loi.value_or(QString()).toStdString();
        EXPECT_EQ(kq.soFile, 4);
        for (const BanGhiVideo& v : cacVideo) EXPECT_FALSE(QFileInfo::exists(v.filePath)) << v.id.toStdString();
        EXPECT_EQ(tongSoFile(kho), 4);
        EXPECT_TRUE(kho.nhatKy().kiemTra().ok);
        EXPECT_FALSE(QFileInfo::exists(kho.tepDanhSachDonDep()));
        // The room made is the desk's again: the journal takes the next line.
        kho.nhatKy().ghi(QStringLiteral("app_start"));
        EXPECT_FALSE(kho.nhatKy().loiGhi());
    }
    KhoDuLieu lai(o.goc, &dongHo);
    lai.napTatCa(8);
    for (const BanGhiVideo& v : cacVideo) EXPECT_TRUE(lai.videoTheoId().value(v.id).daXoa()) << v.id.toStdString();
}

// A data folder copied from another machine: the records name the old folder, the files lie at the same place below
// "videos/" of this one. The cleanup removes them there, journals each once, and a list left by a crash naming
// the new place is taken for the record's file; a record's old place is never touched.
TEST(DonDepVideo, ThuMucDaChuyenVanDonDuoc) {
    DonDepTam t;
    const QString cu = QStringLiteral("/mnt/may-cu/Korvane Zize/videos/2026/01/0");
    const auto dat = [&](const char* id, int ngay) {
        auto v = t.them(id, 300 * 86400);
        const QString moi = t.videos + QStringLiteral("/2026/01/0%1/%2.mp4").arg(ngay).arg(id);
        QDir().mkpath(QFileInfo(moi).absolutePath());
        EXPECT_TRUE(QFile::rename(v.filePath, moi));
        v.filePath = cu + QString::number(ngay) + u'/' + id + QStringLiteral(".mp4");
        t.kho->datVideo(v);
        t.kho->ghiBanGhiVideo(v);
        return moi;
    };
    const QString a = dat("a", 2), b = dat("b", 3);
    // b was listed and removed by a run that crashed before its event.
    t.vietTep(QStringLiteral("data/.don-dep.jsonl"), mucDanhSach("L", "1", t.kho->videoTheoId().value("b"), b));
    ASSERT_TRUE(QFile::remove(b));

    t.moLai(true);
    const auto kq = t.donDep(30);
    EXPECT_EQ(kq.soFile, 2);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(tongSoFile(*t.kho), 2);
    EXPECT_EQ(suKienDonDep(*t.kho).size(), 2) << "the crashed batch's, then this run's";
    t.moLai(true);
    EXPECT_TRUE(t.kho->videoTheoId().value("a").daXoa());
    EXPECT_TRUE(t.kho->videoTheoId().value("b").daXoa());
    EXPECT_EQ(t.kho->videoTheoId().value("a").filePath, cu + QStringLiteral("2/a.mp4")) << "the record keeps its path";
}
