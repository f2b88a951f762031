#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <iostream>

#include "ChupTep.h"
#include "KhoTam.h"
#include "LoiNhapXuatGia.h"
#include "common/ChoDen.h"
#include "common/NgauNhienThu.h"
#include "gia/store/DonVaoKho.h"
#include "store/DonDepVideo.h"
#include "store/LoiTep.h"
#include "store/NhatKy.h"

namespace {

const char* const bienCon = "KORVANE_CON_GHI";

void bao(const QByteArray& dong) {
    const QByteArray b = dong + '\n';
    ssize_t n = ::write(STDOUT_FILENO, b.constData(), size_t(b.size()));
    (void)n;
}

DonHang donMa(const QString& id) {
    DonHang d;
    d.id = id;
    return d;
}

}  // namespace

// Run only as the child of DoBen.ChetGiuaChungVanNguyen: appends orders, video records and journal
// lines as fast as it can and reports each one after the store has returned from writing it.
TEST(DoBen, DISABLED_ConGhiLienTuc) {
    const QString thuMuc = qEnvironmentVariable(bienCon);
    if (thuMuc.isEmpty()) GTEST_SKIP() << "child process of the crash test only";
    KhoDuLieu kho(thuMuc);
    kho.napTatCa(8);
    if (kho.loiKhoa()) {
        bao("LOI " + kho.loiKhoa()->toUtf8());
        return;
    }
    bao("SAN");
    const QString dau = QString::number(::getpid());
    for (int i = 0;; ++i) {
        const QString id = dau + u'-' + QString::number(i);
        DonHang d;
        d.id = QStringLiteral("D") + id;
        d.createdAt = QStringLiteral("2026-12-10T09:00:00Z");
        d.shippingAddress = QStringLiteral("Số %1 đường Lê Lợi, phường Bến Nghé, Quận 1 ").arg(i).repeated(8);
        d.trackings = {{QStringLiteral("VD") + id, QStringLiteral("GHN")}};
        BanGhiVideo v;
        v.id = QStringLiteral("V") + id;
        v.code = QStringLiteral("VD") + id;
        v.filePath = QStringLiteral("/du-lieu/videos/2026/12/10/VD%1.mp4").arg(id);
        v.sha256 = QString(64, u'e');
        try {
            donVaoKho(kho, d);
            bao("D " + d.id.toUtf8());
            kho.ghiBanGhiVideo(v);
            bao("V " + v.id.toUtf8());
        } catch (const LoiTep& e) {
            bao("LOI " + e.moTa().toUtf8());
            return;
        }
        kho.nhatKy().ghi(QStringLiteral("rec_finish"),
                         {{QStringLiteral("code"), v.code}, {QStringLiteral("file"), v.filePath}});
        if (!kho.nhatKy().loiGhi()) bao("J");
    }
}

TEST(DoBen, ChetGiuaChungVanNguyen) {
    QTemporaryDir tam;
    QSet<QString> donDaBao, videoDaBao;
    qint64 soDongDaBao = 0;
    int soTepCatRieng = 0;
    NgauNhienThu ngauNhien;
    {
        // The journal exists from the start, so an early kill still leaves something to verify.
        KhoDuLieu dau(tam.path());
        dau.napTatCa(8);
        dau.nhatKy().ghi(QStringLiteral("app_start"));
    }
    for (int vong = 0; vong < 30; ++vong) {
        QProcess con;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(bienCon), tam.path());
        con.setProcessEnvironment(env);
        con.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=DoBen.DISABLED_ConGhiLienTuc")});
        ASSERT_TRUE(con.waitForStarted());
        QByteArray ra;
        while (!ra.contains("SAN\n") && con.waitForReadyRead(60'000)) ra += con.readAllStandardOutput();
        ASSERT_TRUE(ra.contains("SAN\n")) << ra.toStdString();
        if (vong == 0) {
            // While the child lives, its lock keeps a second store from writing.
            KhoDuLieu thu(tam.path());
            const auto loi = thu.moKho();
            ASSERT_TRUE(loi);
            EXPECT_TRUE(loi->contains(QStringLiteral("phiên Korvane Zize khác")));
        }
        // The kill lands a random while after a random number of confirmed orders: counted, not timed,
        // so a child slowed by a busy machine still gets written work to lose before it dies.
        const int choSoDon = ngauNhien->bounded(2, 12);
        while (ra.count("\nD ") < choSoDon && con.waitForReadyRead(60'000)) ra += con.readAllStandardOutput();
        ASSERT_GE(ra.count("\nD "), choSoDon) << ra.toStdString();
        QThread::usleep(ngauNhien->bounded(0, 50'000));
        con.kill();
        ASSERT_TRUE(con.waitForFinished(60'000));
        ra += con.readAllStandardOutput();
        ASSERT_FALSE(ra.contains("LOI")) << ra.toStdString();
        // Only whole report lines count: a report cut by the kill was never confirmed.
        const qsizetype cuoi = ra.lastIndexOf('\n');
        for (const QByteArray& dong : ra.left(cuoi < 0 ? 0 : cuoi).split('\n')) {
            if (dong.startsWith("D ")) donDaBao.insert(QString::fromUtf8(dong.mid(2)));
            if (dong.startsWith("V ")) videoDaBao.insert(QString::fromUtf8(dong.mid(2)));
            if (dong == "J") ++soDongDaBao;
        }

        // A kill rarely lands inside one small write, so every third round leaves what it would: the
        // first half of a line, no line feed, at the end of the month files and the journal.
        if (vong % 3 == 2) {
            QStringList tep = {tam.path() + QStringLiteral("/data/app.log.jsonl")};
            for (const QString& d : {QStringLiteral("/data/orders"), QStringLiteral("/data/recordings")})
                for (const QString& ten : QDir(tam.path() + d).entryList({QStringLiteral("*.jsonl")}, QDir::Files))
                    tep.append(tam.path() + d + u'/' + ten);
            for (const QString& p : tep) {
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << p.toStdString();
                const QByteArray noiDung = f.readAll();
                if (!noiDung.endsWith('\n')) continue;
                const QByteArray cuoi = noiDung.left(noiDung.size() - 1).split('\n').last();
                f.write(cuoi.left(cuoi.size() / 2));
            }
        }
        // A torn tail is set aside before it is cut: every byte the child got onto the disk stays there.
        const auto tepTruoc = chupTep(tam.path());
        KhoDuLieu kho(tam.path());
        kho.napTatCa(8);
        ASSERT_FALSE(kho.loiKhoa()) << "the lock dies with its holder";
        const auto tepSau = chupTep(tam.path());
        ASSERT_EQ(byteDaMat(tepTruoc, tepSau), QStringList()) << "round " << vong;
        for (auto it = tepSau.cbegin(); it != tepSau.cend(); ++it)
            soTepCatRieng += !tepTruoc.contains(it.key()) && it.key().contains(".doan-cat-");
        for (const QString& id : std::as_const(donDaBao))
            ASSERT_TRUE(kho.donTheoId().contains(id)) << vong << " " << id.toStdString();
        for (const QString& id : std::as_const(videoDaBao)) ASSERT_TRUE(kho.videoTheoId().contains(id)) << vong;
        const auto kq = kho.nhatKy().kiemTra();
        ASSERT_TRUE(kq.ok) << "round " << vong << ", broken at line " << kq.dongGay.value_or(0);
        ASSERT_GE(kq.soDong, soDongDaBao + vong + 1);
        // The next append after a crash is readable and chains on.
        DonHang sau;
        sau.id = QStringLiteral("sau-%1").arg(vong);
        donVaoKho(kho, sau);
        kho.nhatKy().ghi(QStringLiteral("app_start"));
        ASSERT_FALSE(kho.nhatKy().loiGhi());
        donDaBao.insert(sau.id);
    }
    EXPECT_GT(donDaBao.size(), 60) << "the children wrote before being killed";
    EXPECT_GE(soTepCatRieng, 30) << "ten rounds tore three files each";
    std::cout << "[          ] " << donDaBao.size() << " orders, " << videoDaBao.size() << " recordings, "
              << soDongDaBao << " journal lines confirmed across 30 kills; " << soTepCatRieng
              << " torn tails set aside\n";
    KhoDuLieu cuoi(tam.path());
    cuoi.napTatCa(8);
    EXPECT_TRUE(cuoi.nhatKy().kiemTra().ok);
    for (const QString& id : std::as_const(donDaBao)) EXPECT_TRUE(cuoi.donTheoId().contains(id)) << id.toStdString();
}

namespace {
const char* const bienConDonDep = "KORVANE_CON_DON_DEP";
}  // namespace

// Run only as the child of DoBen.DonDepChetGiuaChungMoiTepGhiMotLan: a retention cleanup whose every sync in the
// data folder is slowed, as on a busy USB drive, so that the kill lands between any two of its steps.
TEST(DoBen, DISABLED_ConDonDep) {
    const QString thuMuc = qEnvironmentVariable(bienConDonDep);
    if (thuMuc.isEmpty()) GTEST_SKIP() << "child process of the crash test only";
    KhoDuLieu kho(thuMuc);
    kho.napTatCa(8);
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(thuMuc).canonicalFilePath().toStdString(), std::chrono::milliseconds(40));
    bao("SAN");
    bao("XONG " + QByteArray::number(KhoTam::chayDonDep(kho, 30).soFile));
}

// A cleanup killed at moments spread over its steps (naming the files, removing them, syncing their folder, the
// event, the records, the list's removal), then run again: every file removed is journalled exactly once, its
// record marked.
TEST(DoBen, DonDepChetGiuaChungMoiTepGhiMotLan) {
    NgauNhienThu ngauNhien;
    constexpr int soVideo = 6;
    int soLanChetGiua = 0;
    for (int vong = 0; vong < 12; ++vong) {
        SCOPED_TRACE(vong);
        QTemporaryDir tam;
        {
            KhoDuLieu kho(tam.path());
            kho.napTatCa(8);
            for (int i = 0; i < soVideo; ++i) {
                BanGhiVideo v;
                v.id = QStringLiteral("V%1").arg(i);
                v.bytes = 1000;
                v.startedAt = QStringLiteral("2020-01-0%1T00:00:00Z").arg(i + 1);
                v.filePath = tam.path() + QStringLiteral("/videos/2020/01/01/V%1.mp4").arg(i);
                QDir().mkpath(QFileInfo(v.filePath).absolutePath());
                QFile f(v.filePath);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("mp4");
                f.close();
                kho.ghiBanGhiVideo(v);
            }
        }
        QProcess con;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(bienConDonDep), tam.path());
        con.setProcessEnvironment(env);
        con.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                            QStringLiteral("--gtest_filter=DoBen.DISABLED_ConDonDep")});
        ASSERT_TRUE(con.waitForStarted());
        QByteArray ra;
        while (!ra.contains("SAN\n") && con.waitForReadyRead(60'000)) ra += con.readAllStandardOutput();
        ASSERT_TRUE(ra.contains("SAN\n")) << ra.toStdString();
        // Some eight slowed syncs of 40 ms make the run: the kills walk across them, one slot of 30 ms per round.
        QThread::usleep(static_cast<unsigned long>(vong * 30'000 + ngauNhien->bounded(0, 30'000)));
        con.kill();
        ASSERT_TRUE(con.waitForFinished(60'000));
        ra += con.readAllStandardOutput();
        soLanChetGiua += !ra.contains("XONG");

        KhoDuLieu kho(tam.path());
        kho.napTatCa(8);
        KhoTam::chayDonDep(kho, 30);
        qint64 soFile = 0;
        kho.nhatKy().docSuKien({"cleanup"},
                               [&](const NhatKy::SuKienDoc& sk) { soFile += sk.chiTiet("soFile").toLongLong(); });
        EXPECT_EQ(soFile, soVideo) << ra.toStdString();
        for (int i = 0; i < soVideo; ++i) {
            const QString id = QStringLiteral("V%1").arg(i);
            EXPECT_FALSE(QFileInfo::exists(tam.path() + QStringLiteral("/videos/2020/01/01/%1.mp4").arg(id)));
            EXPECT_TRUE(kho.videoTheoId().value(id).daXoa()) << id.toStdString();
        }
        EXPECT_TRUE(kho.nhatKy().kiemTra().ok);
        EXPECT_FALSE(QFileInfo::exists(kho.tepDanhSachDonDep()));
    }
    EXPECT_GE(soLanChetGiua, 6) << "most kills landed inside the run";
}

TEST(KhoaThuMuc, PhienThuHaiKhongGhiGi) {
    KhoTam t;
    t.kho->napTatCa(8);
    donVaoKho(*t.kho, donMa(QStringLiteral("o1")));
    t.kho->nhatKy().ghi(QStringLiteral("app_start"));
    const QByteArray nhatKy = t.docTep(QStringLiteral("data/app.log.jsonl"));

    KhoDuLieu thuHai(t.goc());
    const auto sl = thuHai.napTatCa(8);
    ASSERT_TRUE(thuHai.loiKhoa());
    EXPECT_EQ(sl.soDon, 1) << "a refused store still reads";
    EXPECT_THROW(donVaoKho(thuHai, donMa(QStringLiteral("o2"))), LoiTep);
    thuHai.nhatKy().ghi(QStringLiteral("app_start"));
    EXPECT_TRUE(thuHai.nhatKy().loiGhi());
    EXPECT_EQ(t.docTep(QStringLiteral("data/app.log.jsonl")), nhatKy);

    t.kho.reset();
    EXPECT_FALSE(thuHai.moKho()) << "free again once the first store is gone";
}
