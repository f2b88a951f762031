#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "store/TimTepVideo.h"

namespace {

// A data folder recorded on one machine ("cu", whose files are gone) and the copy opened on another ("moi").
struct HaiThuMuc {
    QTemporaryDir tam;
    QString cu() const { return tam.path() + QStringLiteral("/may-cu/Korvane Zize"); }
    QString moi() const { return tam.path() + QStringLiteral("/may-moi/Korvane Zize"); }
    QString ngoai() const { return tam.path() + QStringLiteral("/ngoai"); }

    static void viet(const QString& duongDan, const QByteArray& noiDung = "mp4") {
        QDir().mkpath(QFileInfo(duongDan).absolutePath());
        QFile f(duongDan);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noiDung);
    }
};

const QString kViTri = QStringLiteral("2025/03/14/SPX123__2025-03-14_09-15-02.mp4");

}  // namespace

TEST(TimTepVideo, TepOChoDaGhiThiLayChinhNo) {
    HaiThuMuc t;
    const QString tep = t.cu() + QStringLiteral("/videos/") + kViTri;
    HaiThuMuc::viet(tep);
    // Also present in the folder in use: the file the record names wins, as it always did.
    HaiThuMuc::viet(t.moi() + QStringLiteral("/videos/") + kViTri);
    EXPECT_EQ(timTepVideo(t.moi(), tep), tep);
}

TEST(TimTepVideo, ThuMucChepSangMayKhacTimTheoChoDuoiVideos) {
    HaiThuMuc t;
    const QString daGhi = t.cu() + QStringLiteral("/videos/") + kViTri;
    const QString moi = t.moi() + QStringLiteral("/videos/") + kViTri;
    HaiThuMuc::viet(moi);
    EXPECT_EQ(timTepVideo(t.moi(), daGhi), moi);
    // A data folder whose own path holds a "videos" folder: only the last one counts.
    const QString longNhau = t.tam.path() + QStringLiteral("/videos/2024/01/01/cu/videos/") + kViTri;
    EXPECT_EQ(timTepVideo(t.moi(), longNhau), moi);
    // Gone from both: nothing, and nothing for a folder in use that is not there either.
    EXPECT_EQ(timTepVideo(t.moi(), t.cu() + QStringLiteral("/videos/2025/03/14/KHAC__2025-03-14_09-15-02.mp4")),
              std::nullopt);
    EXPECT_EQ(timTepVideo(t.tam.path() + QStringLiteral("/khong-co"), daGhi), std::nullopt);
    EXPECT_EQ(timTepVideo(QString(), daGhi), std::nullopt);
    EXPECT_EQ(timTepVideo(t.moi(), QString()), std::nullopt);
}

TEST(TimTepVideo, ChoDuoiVideosChiNhanDungHinhDang) {
    struct {
        const char* duongDan;
        const char* viTri;  // nullptr: refused
    } const bang[] = {
        {"/a/videos/2025/03/14/X.mp4", "2025/03/14/X.mp4"},
        {"/a//videos/2025/03/14//X.mp4", "2025/03/14/X.mp4"},
        {"videos/2025/03/14/X.mp4", "2025/03/14/X.mp4"},
        {"/a/videos/2025/03/14/HOAN__X__2025-03-14_09-15-02-2.mp4", "2025/03/14/HOAN__X__2025-03-14_09-15-02-2.mp4"},
        {"/a/videos/2025/03/14/../../../../etc/passwd", nullptr},
        {"/a/videos/2025/03/14/..", nullptr},
        {"/a/videos/2025/../2025/03/14/X.mp4", nullptr},
        {"/a/videos/./2025/03/14/X.mp4", nullptr},
        {"/a/videos/2025/03/X.mp4", nullptr},
        {"/a/phim/2025/03/14/X.mp4", nullptr},
        {"/a/videos/2025/03/14/con/X.mp4", nullptr},
        {"/a/videos/25/03/14/X.mp4", nullptr},
        {"/a/videos/2025/13/14/X.mp4", nullptr},
        {"/a/videos/2025/03/32/X.mp4", nullptr},
        {"/a/videos/2025/00/14/X.mp4", nullptr},
        {"/a/videos/2025/3/14/X.mp4", nullptr},
        {"/a/videos/２０２５/03/14/X.mp4", nullptr},
        {"/a/videos/2025/03/14/X\n.mp4", nullptr},
        {"/a/videos/2025/03/14/X\x7f.mp4", nullptr},
        {"/videos/2025/03/14", nullptr},
        {"", nullptr},
    };
    for (const auto& c : bang) {
        const auto ra = viTriDuoiVideos(QString::fromUtf8(c.duongDan));
        if (c.viTri)
            EXPECT_EQ(ra, QString::fromUtf8(c.viTri)) << c.duongDan;
        else
            EXPECT_EQ(ra, std::nullopt) << c.duongDan;
    }
    EXPECT_EQ(viTriDuoiVideos(QStringLiteral("/a/videos/2025/03/14/X") + QChar(u'\0') + QStringLiteral(".mp4")),
              std::nullopt);
}

TEST(TimTepVideo, LienKetKhongDuaRaNgoaiThuMucVideos) {
    HaiThuMuc t;
    const QString daGhi = t.cu() + QStringLiteral("/videos/") + kViTri;
    const QString videos = t.moi() + QStringLiteral("/videos");
    // A year folder that leads elsewhere, holding a file at the very place.
    HaiThuMuc::viet(t.ngoai() + QStringLiteral("/03/14/SPX123__2025-03-14_09-15-02.mp4"));
    QDir().mkpath(videos);
    ASSERT_TRUE(QFile::link(t.ngoai(), videos + QStringLiteral("/2025")));
    EXPECT_EQ(timTepVideo(t.moi(), daGhi), std::nullopt);
    QFile::remove(videos + QStringLiteral("/2025"));

    // The name itself a link out of the folder, to a file or to a folder.
    HaiThuMuc::viet(t.ngoai() + QStringLiteral("/bi-mat"));
    QDir().mkpath(videos + QStringLiteral("/2025/03/14"));
    ASSERT_TRUE(QFile::link(t.ngoai() + QStringLiteral("/bi-mat"), videos + QStringLiteral("/") + kViTri));
    EXPECT_EQ(timTepVideo(t.moi(), daGhi), std::nullopt);
    QFile::remove(videos + QStringLiteral("/") + kViTri);
    QDir().mkpath(videos + QStringLiteral("/") + kViTri);
    EXPECT_EQ(timTepVideo(t.moi(), daGhi), std::nullopt) << "a folder is no video";
    QDir(videos + QStringLiteral("/") + kViTri).removeRecursively();

    // A link that stays inside the videos folder is followed.
    const QString benTrong = videos + QStringLiteral("/2025/03/15/that.mp4");
    HaiThuMuc::viet(benTrong);
    ASSERT_TRUE(QFile::link(benTrong, videos + QStringLiteral("/") + kViTri));
    EXPECT_EQ(timTepVideo(t.moi(), daGhi), videos + QStringLiteral("/") + kViTri);
}

TEST(TimTepVideo, ThuMucVideosLaLienKetSangOKhac) {
    HaiThuMuc t;
    // The owner keeps the videos on a larger drive and links the folder there: new recordings land there too.
    const QString oLon = t.tam.path() + QStringLiteral("/o-lon/videos");
    HaiThuMuc::viet(oLon + QStringLiteral("/") + kViTri);
    QDir().mkpath(t.moi());
    ASSERT_TRUE(QFile::link(oLon, t.moi() + QStringLiteral("/videos")));
    EXPECT_EQ(timTepVideo(t.moi(), t.cu() + QStringLiteral("/videos/") + kViTri),
              t.moi() + QStringLiteral("/videos/") + kViTri);
    // The data folder itself named through a link (a drive mounted under another name): the place is the same.
    const QString loiTat = t.tam.path() + QStringLiteral("/loi-tat");
    ASSERT_TRUE(QFile::link(t.moi(), loiTat));
    EXPECT_EQ(timTepVideo(loiTat, t.cu() + QStringLiteral("/videos/") + kViTri),
              loiTat + QStringLiteral("/videos/") + kViTri);
}
