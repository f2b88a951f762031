#include "store/TimTepVideo.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdlib>

namespace {

bool laSo(QStringView s, qsizetype dai, int nhoNhat, int lonNhat) {
    if (s.size() != dai) return false;
    int so = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9') return false;
        so = so * 10 + (c.unicode() - u'0');
    }
    return so >= nhoNhat && so <= lonNhat;
}

bool laTepThuong(const QString& duongDan) {
    struct stat st {};
    return ::stat(QFile::encodeName(duongDan).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path with every link resolved; empty when some part of it does not exist.
QString duongDanThat(const QString& duongDan) {
    char* r = ::realpath(QFile::encodeName(duongDan).constData(), nullptr);
    if (!r) return {};
    const QString ra = QFile::decodeName(r);
    std::free(r);
    return ra;
}

}  // namespace

std::optional<QString> viTriDuoiVideos(const QString& filePath) {
    const QStringList phan = filePath.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : phan)
        if (p == u'.' || p == QStringLiteral("..")) return std::nullopt;
    if (phan.size() < 5) return std::nullopt;
    const qsizetype n = phan.size();
    if (phan[n - 5] != QStringLiteral("videos")) return std::nullopt;
    if (!laSo(phan[n - 4], 4, 1, 9999) || !laSo(phan[n - 3], 2, 1, 12) || !laSo(phan[n - 2], 2, 1, 31))
        return std::nullopt;
    const QString& ten = phan[n - 1];
    for (const QChar c : ten)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    return phan[n - 4] + u'/' + phan[n - 3] + u'/' + phan[n - 2] + u'/' + ten;
}

std::optional<QString> timTepVideo(const QString& thuMucGoc, const QString& filePath) {
    if (filePath.isEmpty()) return std::nullopt;
    if (QDir::isAbsolutePath(filePath) && laTepThuong(filePath)) return filePath;
    if (thuMucGoc.isEmpty()) return std::nullopt;
    const auto viTri = viTriDuoiVideos(filePath);
    if (!viTri) return std::nullopt;
    // Resolved, so that a link on the way (the year folder pointing at /etc, a name pointing at ~/.ssh) cannot
    // lead out of the videos folder; the videos folder itself may be a link to another drive.
    const QString videos = duongDanThat(QDir(thuMucGoc).absoluteFilePath(QStringLiteral("videos")));
    if (videos.isEmpty()) return std::nullopt;
    const QString tep = thuMucGoc + QStringLiteral("/videos/") + *viTri;
    const QString that = duongDanThat(tep);
    if (that.isEmpty() || !that.startsWith(videos + u'/') || !laTepThuong(that)) return std::nullopt;
    return tep;
}
