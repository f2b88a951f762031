/*
 * Checks the HTML dossier page that HoSoBangChung::taoHtml builds for one video record. The page
 * draws on an optional order, embedded frames, whether the two fingerprints matched, whether the
 * video file was copied, an optional store-log check, a machine code and a shop name. The helper
 * trang calls it with a fake clock fixed at xuatLuc, so the export time stays stable, and o pulls
 * one information row's value out of the page text. Tests compare either single rows or exact
 * fragments of markup, and the ordering test walks the whole page from top to bottom.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "evidence/HoSoBangChung.h"
#include "gia/store/DongHoGia.h"

namespace {

// 2024-05-01T03:04:05Z, 10:04:05 in Asia/Ho_Chi_Minh.
constexpr double xuatLuc = 1714532645;

// A record with no order: 5347737 bytes show as 5.1 MB, divided by 1048576, and 3725 seconds show
// as 62:05, with minutes not folded into hours; endedAt is set apart from that duration.
BanGhiVideo banGhiMau() {
    BanGhiVideo bg;
    bg.id = QStringLiteral("V1");
    bg.code = QStringLiteral("SPX123");
    bg.filePath = QStringLiteral("/tmp/x.mp4");
    bg.fileName = QStringLiteral("x.mp4");
    bg.bytes = 5347737;
    bg.sha256 = QString(64, u'a');
    bg.startedAt = QStringLiteral("2024-05-01T02:00:00Z");
    bg.endedAt = QStringLiteral("2024-05-01T02:01:02Z");
    bg.durationSec = 3725;
    return bg;
}

// The expected fingerprint passed is always the record's own, and whether the two match comes in
// separately as trung; the last text argument is what the page shows as the file's creation time
// on disk.
QString trang(const BanGhiVideo& bg, const std::optional<DonHang>& don = std::nullopt,
              const std::vector<HoSoBangChung::KhungHinh>& khung = {}, bool trung = true, bool coVideo = true,
              const std::optional<HoSoBangChung::KetQuaNhatKy>& nk = std::nullopt,
              const QString& maMay = "AB12-CD34-EF56", const QString& tenShop = QStringLiteral("Shop A")) {
    DongHoGia dh;
    dh.datGiayThuc(xuatLuc);
    return HoSoBangChung::taoHtml(bg, don, tenShop, khung, QString(64, u'a'), trung, coVideo, nk, maMay,
                                  QStringLiteral("01/05/2024 09:00"), dh);
}

// The value cell of the information row with that label, as written; a value from outside is shown without the
// one isolating element that must hold it whole.
QString o(const QString& html, const QString& nhan) {
    // Finds the first row with that exact label; the lazy capture stops at the first closing cell,
    // and '.' does not cross a line feed, so only single-line values are found.
    const QRegularExpression re(QStringLiteral("<tr><td>") + QRegularExpression::escape(nhan) +
                                QStringLiteral("</td><td(?: class=\"(\\w+)\")?>(.*?)</td></tr>"));
    const auto m = re.match(html);
    if (!m.hasMatch()) return QStringLiteral("<không có>");
    // Unwraps only a value that is exactly one bdi element with no other bdi tag inside:
    // "<bdi>x</bdi>" gives x, while "#<bdi>1001</bdi>" or two wrapped serials come back unchanged.
    static const QRegularExpression boc(QStringLiteral("^<bdi>((?:(?!</?bdi>).)*)</bdi>$"));
    const auto mb = boc.match(m.captured(2));
    return mb.hasMatch() ? mb.captured(1) : m.captured(2);
}

}  // namespace

TEST(TrangHoSo, ThoatHtmlTheoThuTu) {
    // The ampersand is escaped first, so an existing "&lt;" becomes "&amp;lt;" rather than staying
    // an entity; the apostrophe is left as it is and the double quote becomes &quot;.
    EXPECT_EQ(HoSoBangChung::thoatHtml(QStringLiteral("a&b<c>\"d'e&lt;")),
              QStringLiteral("a&amp;b&lt;c&gt;&quot;d'e&amp;lt;"));
    // dongBang escapes both label and value, and its flag only adds the mono class to the value
    // cell.
    EXPECT_EQ(HoSoBangChung::dongBang(QStringLiteral("<n>"), QStringLiteral("v&"), true),
              QStringLiteral("<tr><td>&lt;n&gt;</td><td class=\"mono\">v&amp;</td></tr>"));
    EXPECT_EQ(HoSoBangChung::dongBang(QStringLiteral("n"), QStringLiteral("v"), false),
              QStringLiteral("<tr><td>n</td><td>v</td></tr>"));
}

TEST(TrangHoSo, DongThongTinKhongCoDon) {
    BanGhiVideo bg = banGhiMau();
    const QString h = trang(bg);
    EXPECT_TRUE(h.startsWith(QStringLiteral("<!doctype html>\n<html lang=\"vi\">")));
    EXPECT_TRUE(h.contains(QStringLiteral("<title>HỒ SƠ ĐÓNG GÓI</title>")));
    // xuatLuc 03:04:05Z is shown as 10:04:05 local, with seconds, unlike the minute-only times in
    // the rows.
    EXPECT_TRUE(h.contains(QStringLiteral("<div class=\"shop\"><bdi>Shop A</bdi> · xuất lúc 01/05/2024 10:04:05</div>")));
    // Every missing value shows as an em dash; a start of 02:00Z and an end of 02:01:02Z show as
    // local 09:00 and 09:01.
    const std::pair<const char*, const char*> mong[] = {
        {"Mã quét", "SPX123"},
        {"Mã vận đơn", "—"},
        {"Đơn hàng", "—"},
        {"Khách hàng", "—"},
        {"Điện thoại", "—"},
        {"Bắt đầu quay", "01/05/2024 09:00"},
        {"Kết thúc", "01/05/2024 09:01"},
        {"Thời lượng", "62:05"},
        {"Độ phân giải", "—"},
        {"Thiết bị quay", "—"},
        {"Dung lượng", "5.1 MB"},
        {"Số byte chính xác", "5347737 byte"},
        {"Máy quay (mã phần cứng)", "AB12-CD34-EF56"},
        {"Giờ tạo file trên đĩa", "01/05/2024 09:00"},
    };
    for (const auto& [nhan, giaTri] : mong) EXPECT_EQ(o(h, nhan), QString::fromUtf8(giaTri)) << nhan;
    // Rows with nothing to show are left out entirely rather than dashed.
    for (const char* khong : {"Serial đã ghi", "Địa chỉ giao", "Nhật ký kho dữ liệu"})
        EXPECT_EQ(o(h, khong), QStringLiteral("<không có>")) << khong;
    // No headings for absent sections, and no script or link, so the page stands on its own.
    for (const char* khong : {"Sản phẩm trong đơn", "Khung hình trích", "Khai báo khi mở kiện", "<script", "http"})
        EXPECT_FALSE(h.contains(QString::fromUtf8(khong))) << khong;
    // The four optional sections leave their line feeds behind them even when absent.
    EXPECT_TRUE(h.contains(QStringLiteral("</table>\n\n\n\n<h2>Dấu vân tay của file video</h2>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<p class=\"mo\">File <code>video.mp4</code> nằm cùng thư mục")));

    // An empty machine code still gets its mono row, holding a dash.
    EXPECT_TRUE(trang(bg, {}, {}, true, true, {}, QString())
                    .contains(QStringLiteral("<tr><td>Máy quay (mã phần cứng)</td><td class=\"mono\">—</td></tr>")));
    // coVideo false swaps the note about the copied file for a warning.
    EXPECT_TRUE(trang(bg, {}, {}, true, false)
                    .contains(QStringLiteral("<p class=\"xau\">Không chép được file video vào thư mục hồ sơ.</p>")));
}

TEST(TrangHoSo, DongThongTinLayTuBanGhiRoiTuDon) {
    BanGhiVideo bg = banGhiMau();
    bg.orderNumber = QStringLiteral("1001");
    bg.serials = QStringList{QStringLiteral("SN1"), QStringLiteral("SN2")};
    bg.resolution = QStringLiteral("1280x720");
    bg.cameraLabel = QStringLiteral("Cam 'A'");
    DonHang don;
    don.id = QStringLiteral("D1");
    don.customerName = QStringLiteral("Chị Lan");
    don.customerPhone = QStringLiteral("0901");
    don.shippingAddress = QStringLiteral("1 Lê Lợi");
    // Of two trackings on the order, the first one is shown when the record has none.
    don.trackings = {{QStringLiteral("VD1"), std::nullopt}, {QStringLiteral("VD2"), std::nullopt}};
    // The first item has a variant and no SKU, the second a present empty SKU and no variant: the
    // SKU part appears only for a present value, even an empty one, and names are escaped inside
    // bdi.
    don.items = {{QStringLiteral("Áo <b>"), QStringLiteral("Đỏ"), std::nullopt, 2},
                 {QStringLiteral("Quần"), std::nullopt, QString(), 1}};
    QString h = trang(bg, don);
    EXPECT_EQ(o(h, "Mã vận đơn"), QStringLiteral("VD1"));
    // The record's orderNumber becomes # followed by the number in its own bdi.
    EXPECT_EQ(o(h, "Đơn hàng"), QStringLiteral("#<bdi>1001</bdi>"));
    EXPECT_EQ(o(h, "Khách hàng"), QStringLiteral("Chị Lan"));
    EXPECT_EQ(o(h, "Điện thoại"), QStringLiteral("0901"));
    EXPECT_EQ(o(h, "Serial đã ghi"), QStringLiteral("<bdi>SN1</bdi>, <bdi>SN2</bdi>"));
    EXPECT_EQ(o(h, "Địa chỉ giao"), QStringLiteral("1 Lê Lợi"));
    EXPECT_EQ(o(h, "Thiết bị quay"), QStringLiteral("Cam 'A'"));
    EXPECT_TRUE(h.contains(QStringLiteral(
        "<h2>Sản phẩm trong đơn</h2><ul class=\"sp\"><li><b><bdi>Áo &lt;b&gt;</bdi></b> · <bdi>Đỏ</bdi> — số lượng "
        "<b>2</b></li><li><b><bdi>Quần</bdi></b> · SKU <bdi></bdi> — số lượng <b>1</b></li></ul>\n")));

    // The record's own values win, and a present empty text stays empty.
    bg.trackingNumber = QStringLiteral("VD9");
    // A present empty text on the record is kept rather than replaced by the order's customer
    // name.
    bg.customerName = QString();
    don.name = QStringLiteral("#A-7");
    h = trang(bg, don);
    EXPECT_EQ(o(h, "Mã vận đơn"), QStringLiteral("VD9"));
    // The order's name replaces the #number form even though the record still carries orderNumber
    // 1001.
    EXPECT_EQ(o(h, "Đơn hàng"), QStringLiteral("#A-7"));
    EXPECT_EQ(o(h, "Khách hàng"), QString());
}

TEST(TrangHoSo, ChuThichKhungHinh) {
    struct Ca {
        std::vector<double> giay;
        QStringList chuThich;
    };
    // Seconds are rounded half up before formatting: 59.4 gives 00:59, 59.5 and 9.6 round up, 0.2
    // gives 00:00, and 3725 gives 62:05. The first caption is marked start and the last end, a
    // single frame is only a start, and the others read Phút.
    const Ca cac[] = {
        {{1, 59.4, 59.5, 100, 130, 3725},
         {"Bắt đầu · 00:01", "Phút 00:59", "Phút 01:00", "Phút 01:40", "Phút 02:10", "Kết thúc · 62:05"}},
        {{0.2, 9.6}, {"Bắt đầu · 00:00", "Kết thúc · 00:10"}},
        {{4}, {"Bắt đầu · 00:04"}},
    };
    for (const Ca& ca : cac) {
        std::vector<HoSoBangChung::KhungHinh> khung;
        // Every frame uses the same bytes, which the page embeds as a base64 JPEG data URI.
        for (double g : ca.giay) khung.push_back({QByteArray("\xff\xd8\xff", 3), g});
        const QString h = trang(banGhiMau(), {}, khung);
        const QString dau = QStringLiteral(
                                "<h2>Khung hình trích từ video (%1 mốc, kèm thời điểm trong video)</h2>"
                                "<div class=\"anh\"><figure><img src=\"data:image/jpeg;base64,/9j/\" alt=\"")
                                .arg(khung.size());
        EXPECT_TRUE(h.contains(dau)) << ca.giay.size();
        QStringList thay;
        // Collects each figure's alt text and caption, which must be equal, in page order.
        const QRegularExpression re(QStringLiteral("<img src=\"[^\"]*\" alt=\"([^\"]*)\"><figcaption>([^<]*)</"));
        for (auto it = re.globalMatch(h); it.hasNext();) {
            const auto m = it.next();
            EXPECT_EQ(m.captured(1), m.captured(2));
            thay << m.captured(2);
        }
        EXPECT_EQ(thay, ca.chuThich);
    }
}

TEST(TrangHoSo, KhaiBaoMoKien) {
    BanGhiVideo bg = banGhiMau();
    bg.kind = QStringLiteral("return");
    KhaiBaoHoan kb;
    kb.reason = QStringLiteral("giao-nham");
    kb.decision = QStringLiteral("la-lung");
    kb.note = QStringLiteral("Hộp \"móp\" & ướt");
    kb.conditions = {QStringLiteral("con-nguyen-seal"), QStringLiteral("sai-serial"), QStringLiteral("moi-them")};
    // A savedAt of 02:05Z is shown as 09:05 local.
    kb.savedAt = QStringLiteral("2024-05-01T02:05:00Z");
    bg.returnInfo = kb;
    QString h = trang(bg);
    EXPECT_TRUE(h.contains(QStringLiteral("<title>HỒ SƠ MỞ KIỆN HÀNG HOÀN</title>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<h1>HỒ SƠ MỞ KIỆN HÀNG HOÀN</h1>")));
    // Known reason codes become readable labels, an unknown decision code is shown raw, the note
    // is escaped and an absent serial is a dash.
    EXPECT_EQ(o(h, "Khách trả vì"), QStringLiteral("Giao nhầm sản phẩm"));
    EXPECT_EQ(o(h, "Serial nhận về"), QStringLiteral("—"));
    EXPECT_EQ(o(h, "Hướng xử lý"), QStringLiteral("la-lung"));
    EXPECT_EQ(o(h, "Ghi chú"), QStringLiteral("Hộp &quot;móp&quot; &amp; ướt"));
    EXPECT_EQ(o(h, "Khai lúc"), QStringLiteral("01/05/2024 09:05"));
    // Known conditions become labels, sai-serial is bold with class do, and an unknown code is
    // shown in a bdi.
    EXPECT_TRUE(h.contains(QStringLiteral(
        "<p class=\"nhan\">Tình trạng ghi nhận</p><ul><li>Kiện còn nguyên seal</li><li class=\"do\"><b>Serial khác "
        "với lúc gửi</b></li><li><bdi>moi-them</bdi></li></ul><p class=\"mo\">Toàn bộ quá trình mở kiện được quay liên tục")));

    // The title follows kind, while the declaration follows returnInfo: with kind khac the page is
    // a packing dossier that still carries the declaration, and an empty condition list drops its
    // heading and list.
    bg.returnInfo->conditions.clear();
    bg.kind = QStringLiteral("khac");
    h = trang(bg);
    EXPECT_TRUE(h.contains(QStringLiteral("<title>HỒ SƠ ĐÓNG GÓI</title>")));
    EXPECT_FALSE(h.contains(QStringLiteral("Tình trạng ghi nhận")));
    EXPECT_TRUE(h.contains(QStringLiteral("</table><p class=\"mo\">Toàn bộ quá trình mở kiện")));
}

TEST(TrangHoSo, VanTayVaNhatKy) {
    using NK = HoSoBangChung::KetQuaNhatKy;
    struct Ca {
        bool trung;
        std::optional<NK> nk;
        const char* coChua;
        const char* dongNhatKy;  // nullptr: no row
    };
    // An intact chain shows its line count, and a broken chain names its line in class xau. A
    // failed result with no lines and no break line leaves out the row, as does having no result.
    // trung alone picks the ok or warning paragraph.
    const Ca cac[] = {
        {true, NK{true, 42, std::nullopt}, "<p class=\"ok\">\nHai dấu vân tay TRÙNG NHAU — file video",
         "<tr><td>Nhật ký kho dữ liệu</td><td>42 dòng · chuỗi băm liền mạch — NGUYÊN VẸN</td></tr>"},
        {false, NK{false, 7, 7}, "<p class=\"xau\">\nCẢNH BÁO: hai dấu vân tay KHÁC NHAU.",
         "<tr><td>Nhật ký kho dữ liệu</td><td class=\"xau\">Chuỗi băm GÃY ở dòng 7 — nhật ký đã bị sửa hoặc file "
         "hỏng.</td></tr>"},
        {false, NK{false, 0, std::nullopt}, "<p class=\"xau\">\nCẢNH BÁO", nullptr},
        {true, std::nullopt, "<p class=\"ok\">", nullptr},
    };
    for (const Ca& ca : cac) {
        const QString h = trang(banGhiMau(), {}, {}, ca.trung, true, ca.nk);
        EXPECT_TRUE(h.contains(QString::fromUtf8(ca.coChua))) << ca.coChua;
        if (ca.dongNhatKy)
            EXPECT_TRUE(h.contains(QString::fromUtf8(ca.dongNhatKy))) << ca.dongNhatKy;
        else
            EXPECT_FALSE(h.contains(QStringLiteral("Nhật ký kho dữ liệu</td>")));
    }
}

// A page with every section: the sections stand in their fixed order, each followed by its line feed, the fixed
// explanations a receiving party relies on read exactly as written, and the style sheet keeps its rules in order.
TEST(TrangHoSo, ThuTuPhanVaChuCoDinh) {
    // A return kind with a declaration, one item, one frame and an intact three-line log, so every
    // optional section is present.
    BanGhiVideo bg = banGhiMau();
    bg.kind = QStringLiteral("return");
    KhaiBaoHoan kb;
    kb.reason = QStringLiteral("khong-dung-mau");
    kb.conditions = {QStringLiteral("sai-serial")};
    kb.savedAt = QStringLiteral("2024-05-01T02:05:00Z");
    bg.returnInfo = kb;
    DonHang don;
    don.id = QStringLiteral("D1");
    don.items = {{QStringLiteral("Áo"), std::nullopt, std::nullopt, 1}};
    const QString h = trang(bg, don, {{QByteArray("\xff\xd8", 2), 1.0}}, true, true,
                            HoSoBangChung::KetQuaNhatKy{true, 3, std::nullopt});
    const QStringList thuTu = {
        QStringLiteral("<!doctype html>"),
        QStringLiteral("<title>HỒ SƠ MỞ KIỆN HÀNG HOÀN</title>"),
        QStringLiteral(":root {"),
        QStringLiteral("\nbody {"),
        QStringLiteral("\nheader {"),
        QStringLiteral("\nh1 {"),
        QStringLiteral("\nh2 {"),
        QStringLiteral("\n.shop {"),
        QStringLiteral("\ntable {"),
        QStringLiteral("\ntd {"),
        QStringLiteral("\ntd:first-child {"),
        QStringLiteral("\n.mono, code {"),
        QStringLiteral("\n.anh {"),
        QStringLiteral("\nfigure {"),
        QStringLiteral("\nimg {"),
        QStringLiteral("\nfigcaption {"),
        QStringLiteral("\nul {"),
        QStringLiteral("\nul.sp li {"),
        QStringLiteral("\n.do, .xau {"),
        QStringLiteral("\n.ok {"),
        QStringLiteral("\n.mo {"),
        QStringLiteral("\n.nhan {"),
        QStringLiteral("\n.kiem {"),
        QStringLiteral("\n.kiem ol {"),
        QStringLiteral("\n.kiem li {"),
        QStringLiteral("\nbdi { unicode-bidi: isolate; }"),
        QStringLiteral("\nfooter {"),
        QStringLiteral("\n@media print"),
        QStringLiteral("</style>"),
        QStringLiteral("<header><h1>HỒ SƠ MỞ KIỆN HÀNG HOÀN</h1><div class=\"shop\"><bdi>Shop A</bdi> · xuất lúc "),
        QStringLiteral("<h2>Thông tin</h2><table><tr><td>Mã quét</td>"),
        QStringLiteral("</table>\n<h2>Sản phẩm trong đơn</h2>"),
        QStringLiteral("</ul>\n<h2>Khung hình trích từ video (1 mốc, kèm thời điểm trong video)</h2>"),
        QStringLiteral("</div>\n<h2>Khai báo khi mở kiện</h2>"),
        QStringLiteral("<p class=\"nhan\">Tình trạng ghi nhận</p><ul><li class=\"do\"><b>"),
        QStringLiteral("<p class=\"mo\">Toàn bộ quá trình mở kiện được quay liên tục từ khi kiện còn nguyên seal.</p>\n"
                       "<h2>Dấu vân tay của file video</h2>"),
        QStringLiteral("<p class=\"ok\">\nHai dấu vân tay TRÙNG NHAU — file video hiện tại đúng là file đã được ghi "
                       "nhận vào kho dữ liệu ngay lúc quay xong.</p>"),
        QStringLiteral("<p class=\"mo\">Dấu vân tay &ldquo;lúc quay&rdquo; được ghi vào kho dữ liệu\ntrên máy quay "
                       "ngay khi đóng file, trong một nhật ký chỉ ghi thêm và nối\nchuỗi băm giữa các dòng. Phép so "
                       "sánh ở trên chứng minh file chưa bị\nthay sau khi được ghi nhận. Nó không phải chữ ký số của "
                       "một bên thứ ba,\nnên không loại trừ được trường hợp người giữ máy sửa đồng thời cả "
                       "file\nlẫn bản ghi.</p>"),
        QStringLiteral("<p class=\"mo\">Bên nhận có thể tự kiểm chứng: mở Terminal trên máy Linux, gõ\n<code>sha256sum "
                       "video.mp4</code> (hoặc trên Windows:\n<code>certutil -hashfile video.mp4 SHA256</code>) rồi "
                       "so với dòng\n&ldquo;SHA-256 lúc quay&rdquo; ở trên. Trùng nghĩa là file nguyên vẹn.</p>\n"
                       "<h2>Chuỗi lưu giữ</h2>"),
        QStringLiteral(
            "<tr><td>Nhật ký kho dữ liệu</td><td>3 dòng · chuỗi băm liền mạch — NGUYÊN VẸN</td></tr></table>"),
        QStringLiteral("<p class=\"mo\">Dấu vân tay video được ghi vào một nhật ký CHỈ GHI THÊM ngay\nkhi đóng file; "
                       "mỗi dòng mang dấu vân tay của dòng liền trước nên sửa một\ndòng bất kỳ là gãy cả chuỗi và bị "
                       "phát hiện. &ldquo;Máy quay&rdquo; là mã\nphần cứng của chính máy đã quay, gắn video với một "
                       "thiết bị cụ thể.</p>"),
        QStringLiteral("<div class=\"kiem\"><p class=\"nhan\">Cách bên nhận tự kiểm (không cần cài gì):</p><ol>"),
        QStringLiteral("<li>So <b>ba khung hình đầu–giữa–cuối</b> với hàng thực nhận — chữ mã\n        vận đơn, ngày "
                       "giờ, serial được vẽ THẲNG vào từng khung, không phải\n        lớp phủ.</li>"),
        QStringLiteral("<li>Trên máy Linux mở Terminal gõ <code>sha256sum video.mp4</code>\n        (Windows: "
                       "<code>certutil -hashfile video.mp4 SHA256</code>) rồi so\n        với <b>SHA-256 lúc "
                       "quay</b> ở trên. Trùng = file nguyên vẹn.</li></ol></div>\n"),
        QStringLiteral("<p class=\"mo\">File <code>video.mp4</code> nằm cùng thư mục với hồ sơ này.</p>"),
        QStringLiteral("<footer>Hồ sơ do Korvane Zize sinh tự động. Chữ trên khung hình (mã vận đơn, tên shop,\n  "
                       "ngày giờ, serial) được vẽ thẳng vào từng khung hình ngay lúc quay, không phải\n  lớp phủ khi "
                       "phát lại — muốn sửa phải dựng lại toàn bộ video.</footer>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    // Each fragment is searched after the end of the previous match, so they must appear in this
    // order without overlap; a missing one leaves the start unchanged, so the rest are still
    // checked.
    qsizetype tu = 0;
    for (const QString& manh : thuTu) {
        const qsizetype o = h.indexOf(manh, tu);
        EXPECT_GE(o, 0) << manh.toStdString();
        if (o >= 0) tu = o + manh.size();
    }
    // The style sheet's fonts keep their quotes, as written in a browser's own syntax.
    EXPECT_TRUE(h.contains(QStringLiteral("font-family: -apple-system, \"Helvetica Neue\", Arial, sans-serif;")));
    EXPECT_TRUE(h.contains(QStringLiteral("font-family: ui-monospace, \"SF Mono\", Menlo, monospace;")));
}

// A record start-up made for a file it found: the page says when and from what, labels its fingerprint as taken
// then, and never claims it was recorded when filming stopped.
TEST(TrangHoSo, BanGhiTimThayLucKhoiDong) {
    // fileName gives the wording about the file name, and rec_start the wording about the log's
    // start line.
    for (const bool theoTen : {false, true}) {
        BanGhiVideo bg = banGhiMau();
        bg.foundAt = QStringLiteral("2024-05-03T01:30:00Z");
        bg.foundFrom = theoTen ? QStringLiteral("fileName") : QStringLiteral("rec_start");
        for (const bool trung : {true, false}) {
            const QString h = trang(bg, {}, {}, trung);
            // A foundAt of 01:30Z is shown as 08:30 local.
            EXPECT_EQ(
                o(h, QStringLiteral("Bản ghi")),
                QStringLiteral("Lập lúc khởi động 03/05/2024 08:30 cho file video tìm thấy chưa có bản ghi (") +
                    (theoTen ? QStringLiteral("mã và giờ quay lấy theo tên file, nhật ký không có dòng bắt đầu quay).")
                             : QStringLiteral("mã và giờ quay lấy theo dòng bắt đầu quay trong nhật ký).")));
            EXPECT_EQ(o(h, QStringLiteral("SHA-256 lúc tìm thấy file")), QString(64, u'a'));
            // None of the wording that says the fingerprint was taken when filming stopped may
            // appear, whether or not the fingerprints match.
            for (const char* khongDung : {"lúc quay</", "lúc quay&rdquo;", "vào kho dữ liệu ngay lúc quay xong",
                                          "đã ghi nhận lúc quay.", "khi đóng file"})
                EXPECT_FALSE(h.contains(QString::fromUtf8(khongDung))) << khongDung;
            // The matching paragraph names the start-up time instead, and the mismatch text ends
            // with the found-file wording.
            EXPECT_TRUE(h.contains(trung ? QStringLiteral("<p class=\"ok\">\nHai dấu vân tay TRÙNG NHAU — file video "
                                                          "hiện tại đúng là file phần mềm đã tìm thấy và ghi nhận vào "
                                                          "kho dữ liệu lúc khởi động 03/05/2024 08:30.</p>")
                                         : QStringLiteral("đã ghi nhận lúc tìm thấy file.</p>")));
            EXPECT_TRUE(h.contains(QStringLiteral("với <b>SHA-256 lúc tìm thấy file</b> ở trên")));
            EXPECT_TRUE(h.contains(QStringLiteral("&ldquo;SHA-256 lúc tìm thấy file&rdquo; ở trên")));
        }
    }
    // A record written when its recording stopped has no such row.
    EXPECT_EQ(o(trang(banGhiMau()), QStringLiteral("Bản ghi")), QStringLiteral("<không có>"));
}
