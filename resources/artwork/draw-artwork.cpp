// Draws every picture of the program into the folder given as the argument:
// the strip and the small controls of both windows, the five button glyphs,
// the emblem, the banner, the icon group and the installer's pictures, and
// twice as large ("@2x") those a display scaled past 1 takes instead: the
// minimise and close controls, the glyphs and the emblem. All of it is drawn
// here, from shapes and text, so the pictures can be remade and changed from
// this file.
//
//   QT_QPA_PLATFORM=offscreen draw-artwork OUTDIR

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const QColor kDarkRed(0x9C, 0x06, 0x07);
const QColor kDeepRed(0x5E, 0x03, 0x02);
const QColor kGold(0xD8, 0xA5, 0x2A);
const QColor kPaper(0xF6, 0xF6, 0xF2); // never pure white: white is the glyphs' see-through colour
const QColor kInk(0x33, 0x33, 0x33);

QImage Canvas(int width, int height, const QColor& fill = Qt::white) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

bool Save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    if (image.save(path, format, quality)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// --- the title and status strip: 1 x 21, row by row ---------------------------

QImage TitleStrip() {
    static const QRgb rows[21] = {0x9C0607, 0x4B0706, 0x510708, 0x580706, 0x5F0706, 0x660607,
                                  0x6D0607, 0x730707, 0x7A0607, 0x810608, 0x870706, 0x8E0606,
                                  0x930706, 0x9B0707, 0xA10707, 0xA90705, 0xAF0707, 0xB60608,
                                  0xBD0608, 0x5E0302, 0x9C0607};
    QImage image(1, 21, QImage::Format_RGB32);
    for (int y = 0; y < 21; ++y)
        image.setPixel(0, y, 0xFF000000 | rows[y]);
    return image;
}

// --- the minimise and close controls: a grey key face shaded by rows ----------

QImage KeyFace() {
    // Top half of the shading, row 0 to the white middle row 7; the rows
    // below mirror it.
    static const QRgb half[8] = {0x848284, 0x949294, 0xA5A6A5, 0xB5B6B5,
                                 0xCECBCE, 0xDEDBDE, 0xEFEFEF, 0xFFFFFF};
    QImage image(16, 15, QImage::Format_RGB32);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, 0xFF000000 | half[y <= 7 ? y : 14 - y]);
    return image;
}

QImage ClosePicture() {
    QImage image = KeyFace();
    // An X of 2-pixel strokes over rows 3 to 11 and columns 4 to 11.
    for (int t = 0; t <= 8; ++t) {
        const int step = static_cast<int>(std::lround(t * 6.0 / 8.0));
        for (int dx = 0; dx < 2; ++dx) {
            image.setPixel(4 + step + dx, 3 + t, qRgb(0, 0, 0));
            image.setPixel(10 - step + dx, 3 + t, qRgb(0, 0, 0));
        }
    }
    return image;
}

QImage MinimisePicture() {
    QImage image = KeyFace();
    for (int y = 9; y <= 10; ++y)
        for (int x = 3; x <= 12; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// The same twice as large: each row of the face twice, the signs drawn with
// smooth edges rather than doubled pixels.
QImage KeyFace2x() {
    const QImage face = KeyFace();
    return face.scaled(face.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage ClosePicture2x() {
    QImage image = KeyFace2x();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(9.5, 7), QPointF(23.5, 23));
    p.drawLine(QPointF(22.5, 7), QPointF(8.5, 23));
    return image;
}

QImage MinimisePicture2x() {
    QImage image = KeyFace2x();
    QPainter p(&image);
    p.fillRect(QRect(6, 18, 20, 4), Qt::black);
    return image;
}

// --- button glyphs, 48 x 48 on white, and drawn at twice that for scaled displays -

void Page(QPainter& p) {
    QPainterPath page;
    page.moveTo(9, 4);
    page.lineTo(30, 4);
    page.lineTo(39, 13);
    page.lineTo(39, 44);
    page.lineTo(9, 44);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.2));
    p.setBrush(kPaper);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(30, 4);
    fold.lineTo(30, 13);
    fold.lineTo(39, 13);
    p.setBrush(QColor(0xDA, 0xDA, 0xD4));
    p.drawPath(fold);
    p.setPen(QPen(QColor(0x9A, 0x9A, 0xA8), 1.6));
    for (int y = 18; y <= 38; y += 5)
        p.drawLine(QPointF(13, y), QPointF(y < 23 ? 27 : 35, y));
}

void Arrow(QPainter& p, bool right, const QColor& colour) {
    QPainterPath arrow;
    const double tip = right ? 46 : 2, base = right ? 32 : 16, tail = right ? 16 : 32;
    arrow.moveTo(tail, 25);
    arrow.lineTo(base, 25);
    arrow.lineTo(base, 18);
    arrow.lineTo(tip, 30);
    arrow.lineTo(base, 42);
    arrow.lineTo(base, 35);
    arrow.lineTo(tail, 35);
    arrow.closeSubpath();
    QLinearGradient shade(0, 18, 0, 42);
    shade.setColorAt(0, colour.lighter(135));
    shade.setColorAt(1, colour.darker(125));
    p.setPen(QPen(colour.darker(170), 1.2));
    p.setBrush(shade);
    p.drawPath(arrow);
}

QImage DocumentGlyph(bool encrypt, int scale) {
    QImage image = Canvas(48 * scale, 48 * scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    Page(p);
    Arrow(p, encrypt, encrypt ? QColor(0xC8, 0x18, 0x18) : QColor(0x1E, 0x9A, 0x2E));
    return image;
}

QImage SafeGlyph(int scale) {
    QImage image = Canvas(48 * scale, 48 * scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QLinearGradient body(4, 6, 44, 44);
    body.setColorAt(0, QColor(0xF4, 0xD0, 0x5C));
    body.setColorAt(1, QColor(0xA8, 0x74, 0x10));
    p.setPen(QPen(QColor(0x6E, 0x48, 0x06), 1.4));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5, 6, 38, 34), 3, 3);
    p.setBrush(QColor(0x6E, 0x48, 0x06));
    p.drawRect(QRectF(9, 40, 6, 4));
    p.drawRect(QRectF(33, 40, 6, 4));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8A, 0x5C, 0x0A), 1.2));
    p.drawRoundedRect(QRectF(9, 10, 30, 26), 2, 2);
    // The dial, with its ticks and its handle.
    QRadialGradient dial(24, 23, 8);
    dial.setColorAt(0, QColor(0xFF, 0xF2, 0xC0));
    dial.setColorAt(1, QColor(0xB0, 0x80, 0x20));
    p.setBrush(dial);
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x04), 1.2));
    p.drawEllipse(QPointF(24, 23), 7.5, 7.5);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(24 + 5 * std::cos(a), 23 + 5 * std::sin(a)),
                   QPointF(24 + 7 * std::cos(a), 23 + 7 * std::sin(a)));
    }
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x04), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 23), QPointF(28, 19));
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x04), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(35, 17), QPointF(35, 29));
    return image;
}

QImage MemoryStickGlyph(int scale) {
    QImage image = Canvas(48 * scale, 48 * scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.translate(24, 24);
    p.rotate(-35);
    // The metal plug, with its two windows.
    p.setPen(QPen(QColor(0x60, 0x60, 0x68), 1));
    QLinearGradient metal(0, -6, 0, 6);
    metal.setColorAt(0, QColor(0xF0, 0xF0, 0xF4));
    metal.setColorAt(1, QColor(0x98, 0x98, 0xA0));
    p.setBrush(metal);
    p.drawRect(QRectF(12, -6, 11, 12));
    p.setBrush(QColor(0x40, 0x40, 0x48));
    p.drawRect(QRectF(16, -3.5, 3, 2.5));
    p.drawRect(QRectF(16, 1, 3, 2.5));
    // The red body.
    QLinearGradient body(0, -9, 0, 9);
    body.setColorAt(0, QColor(0xF0, 0x40, 0x38));
    body.setColorAt(0.5, QColor(0xC8, 0x10, 0x10));
    body.setColorAt(1, QColor(0x78, 0x04, 0x04));
    p.setPen(QPen(QColor(0x5A, 0x02, 0x02), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-22, -9, 35, 18), 4, 4);
    p.setPen(QPen(QColor(255, 200, 200, 150), 1.5));
    p.drawLine(QPointF(-18, -5.5), QPointF(8, -5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5A, 0x02, 0x02));
    p.drawEllipse(QPointF(-16, 0), 2.2, 2.2);
    return image;
}

QImage BarrierGlyph(int scale) {
    QImage image = Canvas(48 * scale, 48 * scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QColor post(0x50, 0x50, 0x58);
    p.setPen(Qt::NoPen);
    p.setBrush(post);
    p.drawRect(QRectF(8, 20, 4, 24));
    p.drawRect(QRectF(36, 20, 4, 24));
    p.drawRect(QRectF(5, 43, 10, 3));
    p.drawRect(QRectF(33, 43, 10, 3));
    // The striped board.
    const QRectF board(2, 22, 44, 11);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(board, 2, 2);
    p.setClipPath(clip);
    p.fillRect(board, QColor(0xF4, 0xF4, 0xF0));
    p.setBrush(QColor(0xD4, 0x14, 0x14));
    for (int x = -10; x < 50; x += 10) {
        QPolygonF stripe;
        stripe << QPointF(x, 33) << QPointF(x + 5, 33) << QPointF(x + 16, 22)
               << QPointF(x + 11, 22);
        p.drawPolygon(stripe);
    }
    p.restore();
    p.setPen(QPen(QColor(0x60, 0x10, 0x10), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(board, 2, 2);
    // The warning lamps on top of the posts.
    for (const double x : {10.0, 38.0}) {
        QRadialGradient glow(x - 1.5, 12.5, 7);
        glow.setColorAt(0, QColor(0xFF, 0xF4, 0x90));
        glow.setColorAt(0.6, QColor(0xFF, 0xA8, 0x10));
        glow.setColorAt(1, QColor(0xC0, 0x60, 0x00));
        p.setPen(QPen(QColor(0x80, 0x40, 0x00), 1));
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, 14), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(post);
        p.drawRect(QRectF(x - 4, 18.5, 8, 3));
    }
    return image;
}

// --- the seal: the program's mark, on the icon and the emblem -------------------

// A wax seal of radius r at the origin, with a keyhole in its middle.
void Seal(QPainter& p, double r, bool detailed) {
    QPainterPath edge;
    const int lobes = 18;
    for (int i = 0; i <= lobes * 8; ++i) {
        const double a = 2 * M_PI * i / (lobes * 8);
        const double radius = r * (0.94 + 0.06 * std::cos(a * lobes));
        const QPointF point(radius * std::cos(a), radius * std::sin(a));
        i == 0 ? edge.moveTo(point) : edge.lineTo(point);
    }
    QRadialGradient wax(-r * 0.35, -r * 0.35, r * 1.5);
    wax.setColorAt(0, QColor(0xD8, 0x22, 0x20));
    wax.setColorAt(0.55, kDarkRed);
    wax.setColorAt(1, kDeepRed);
    p.setPen(r > 12 ? QPen(kDeepRed.darker(140), std::max(1.0, r / 40)) : Qt::NoPen);
    p.setBrush(wax);
    p.drawPath(edge);

    if (detailed) {
        p.setPen(QPen(QColor(255, 210, 200, 120), std::max(1.0, r / 28)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), r * 0.74, r * 0.74);
    }
    // The keyhole.
    QPainterPath head, foot;
    head.addEllipse(QPointF(0, -r * 0.14), r * 0.2, r * 0.2);
    foot.addPolygon(QPolygonF({QPointF(-r * 0.1, -r * 0.05), QPointF(r * 0.1, -r * 0.05),
                               QPointF(r * 0.17, r * 0.42), QPointF(-r * 0.17, r * 0.42)}));
    const QPainterPath hole = head.united(foot);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF0, 0xD8));
    p.drawPath(hole);
}

QImage IconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    Seal(p, size / 2.0 - std::max(0.5, size / 64.0), size >= 32);
    return image;
}

// The icon a phone crops to its own shape (a web manifest's "maskable"
// icon): the seal on a full square of parchment, inside the middle circle
// of four fifths of the side that every crop keeps.
QImage MaskableIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(0xFF, 0xF0, 0xD8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    Seal(p, size * 0.4 * 0.85, true);
    return image;
}

QImage Emblem(int times = 1) {
    QImage image = Canvas(400 * times, 387 * times);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(times, times);
    p.translate(200, 193.5);

    // A gold ring carrying the words, around the seal.
    p.setPen(QPen(kGold.darker(150), 3));
    QRadialGradient ring(0, 0, 190);
    ring.setColorAt(0.80, QColor(0xF6, 0xE3, 0xA6));
    ring.setColorAt(1.0, kGold);
    p.setBrush(ring);
    p.drawEllipse(QPointF(0, 0), 186, 186);
    p.setBrush(Qt::white);
    p.setPen(QPen(kGold.darker(150), 2));
    p.drawEllipse(QPointF(0, 0), 138, 138);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(27);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kDeepRed);
    const QString words =
        QStringLiteral("SIGILANO  \u2022  AES-256  \u2022  CIFRADO SIMÉTRICO  \u2022  ");
    const QFontMetricsF metrics(font);
    const double radius = 152;
    double total = 0;
    for (const QChar ch : words)
        total += metrics.horizontalAdvance(ch);
    const double scale = 2 * M_PI * radius / total; // spread the words round the whole ring
    double angle = -M_PI / 2;
    for (const QChar ch : words) {
        const double advance = metrics.horizontalAdvance(ch) * scale;
        p.save();
        p.rotate((angle + advance / radius / 2) * 180 / M_PI + 90);
        p.translate(0, -radius);
        p.drawText(QPointF(-metrics.horizontalAdvance(ch) / 2, 0), QString(ch));
        p.restore();
        angle += advance / radius;
    }
    Seal(p, 118, true);
    return image;
}

// The dark red that deepens downwards, behind the banner and the
// installer's side picture.
void DarkRedShade(QPainter& p, const QRect& area) {
    QLinearGradient shade(0, 0, 0, area.height());
    shade.setColorAt(0, QColor(0x4B, 0x07, 0x06));
    shade.setColorAt(0.85, QColor(0xBD, 0x06, 0x08));
    shade.setColorAt(1, kDeepRed);
    p.fillRect(area, shade);
}

// Rows of faint base64 digits, what the program writes, behind a picture.
void Digits(QPainter& p, int rows, int shift) {
    QFont small(QStringLiteral("DejaVu Sans Mono"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 24));
    const QString digits = QStringLiteral("kwAAAB0GS2d6oyt9SYNQOkMG51lgRg8e1r+gfkHv5kQv/"
                                          "PiEtqH3N23poyNgXhD2wcwsDOo+xZF8REw+7fJfktB7qZ+cnKwE");
    for (int row = 0; row < rows; ++row)
        p.drawText(QPointF(-row * shift, 12 + row * 12), digits + digits);
}

QImage Banner() {
    QImage image = Canvas(900, 75);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DarkRedShade(p, image.rect());
    Digits(p, 6, 17);

    p.translate(48, 37.5);
    Seal(p, 30, true);
    p.resetTransform();
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QPointF(98, 52), QStringLiteral("Sigilano"));
    p.setPen(Qt::white);
    p.drawText(QPointF(96, 50), QStringLiteral("Sigilano"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(20);
    p.setFont(subtitle);
    p.setPen(QColor(0xF6, 0xE3, 0xA6));
    p.drawText(QRectF(300, 0, 580, 75), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Encriptación de texto  \u2022  AES-256"));
    return image;
}

// --- the installer's pages: the welcome and finish pages' side picture ---------
// (164 x 314) and the other pages' header picture (150 x 57), as makensis's
// modern pages take them.

QImage InstallerSide() {
    QImage image = Canvas(164, 314);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DarkRedShade(p, image.rect());
    Digits(p, 26, 7);
    p.translate(82, 112);
    Seal(p, 56, true);
    p.resetTransform();
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(28);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRectF(2, 192, 164, 40), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Sigilano"));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 190, 164, 40), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Sigilano"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(13);
    p.setFont(subtitle);
    p.setPen(QColor(0xF6, 0xE3, 0xA6));
    p.drawText(QRectF(0, 232, 164, 20), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("AES-256"));
    return image;
}

QImage InstallerHeader() {
    QImage image = Canvas(150, 57);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kDeepRed);
    p.drawText(QRectF(0, 0, 100, 57), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Sigilano"));
    p.translate(126, 28.5);
    Seal(p, 22, true);
    return image;
}

// --- the icon group --------------------------------------------------------------

// A palette of at most 256 colours for `image`: its colours themselves when
// there are few enough, else the averages of its most used colour cells.
std::vector<QRgb> Palette(const QImage& image) {
    std::map<QRgb, std::pair<long, std::array<long, 3>>> cells;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) < 128) continue;
            const QRgb key = qRgb(qRed(c) & 0xF8, qGreen(c) & 0xF8, qBlue(c) & 0xF8);
            auto& cell = cells[key];
            ++cell.first;
            cell.second[0] += qRed(c), cell.second[1] += qGreen(c), cell.second[2] += qBlue(c);
        }
    std::vector<std::pair<long, QRgb>> ranked;
    for (const auto& [key, cell] : cells) {
        const long n = cell.first;
        ranked.push_back({n, qRgb(cell.second[0] / n, cell.second[1] / n, cell.second[2] / n)});
    }
    std::sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<QRgb> palette{qRgb(0, 0, 0)}; // index 0: under the transparent pixels
    for (const auto& entry : ranked) {
        if (palette.size() == 256) break;
        palette.push_back(entry.second);
    }
    palette.resize(256, qRgb(0, 0, 0));
    return palette;
}

int Nearest(const std::vector<QRgb>& palette, QRgb c) {
    int best = 1;
    long bestDistance = -1;
    for (int i = 1; i < 256; ++i) {
        const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                   db = qBlue(c) - qBlue(palette[i]);
        const long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

void Put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void Put32(QByteArray& out, quint32 v) {
    Put16(out, quint16(v & 0xFFFF));
    Put16(out, quint16(v >> 16));
}

// One icon image as an uncompressed bitmap with its 1-bit mask, bottom row first.
QByteArray IconBitmap(const QImage& source, int depth) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int rowBytes = (w * depth / 8 + 3) / 4 * 4;
    const int maskRowBytes = (w + 31) / 32 * 4;
    QByteArray out;
    Put32(out, 40);
    Put32(out, w);
    Put32(out, 2 * h); // the colour rows and the mask rows
    Put16(out, 1);
    Put16(out, depth);
    Put32(out, 0);
    Put32(out, (rowBytes + maskRowBytes) * h);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, depth == 8 ? 256 : 0);
    Put32(out, 0);

    std::vector<QRgb> palette;
    if (depth == 8) {
        palette = Palette(image);
        for (const QRgb c : palette) {
            out.append(char(qBlue(c))), out.append(char(qGreen(c))), out.append(char(qRed(c)));
            out.append('\0');
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            if (depth == 8) {
                row.append(char(qAlpha(c) < 128 ? 0 : Nearest(palette, c)));
            } else {
                row.append(char(qBlue(c))), row.append(char(qGreen(c))), row.append(char(qRed(c)));
                row.append(char(qAlpha(c)));
            }
        }
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        out.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRowBytes, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) < 128) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

bool WriteIconGroup(const QString& path) {
    // The ten images in the order the program's icon group lists them.
    const std::pair<int, int> entries[] = {{48, 8},  {32, 8},  {16, 8},  {256, 32}, {128, 32},
                                           {64, 32}, {48, 32}, {32, 32}, {24, 32},  {16, 32}};
    std::vector<QByteArray> bitmaps;
    for (const auto& [size, depth] : entries)
        bitmaps.push_back(IconBitmap(IconImage(size), depth));

    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<quint16>(bitmaps.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(bitmaps.size());
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const auto [size, depth] = entries[i];
        out.append(char(size == 256 ? 0 : size));
        out.append(char(size == 256 ? 0 : size));
        out.append('\0'); // colour count: 0 for 256 colours and more
        out.append('\0');
        Put16(out, 1);
        Put16(out, static_cast<quint16>(depth));
        Put32(out, static_cast<quint32>(bitmaps[i].size()));
        Put32(out, offset);
        offset += static_cast<quint32>(bitmaps[i].size());
    }
    for (const QByteArray& bitmap : bitmaps)
        out.append(bitmap);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-artwork OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = Save(TitleStrip(), out.filePath("titulo.bmp"), "BMP");
    ok &= Save(MinimisePicture(), out.filePath("minimizar.bmp"), "BMP");
    ok &= Save(ClosePicture(), out.filePath("cerrar.bmp"), "BMP");
    // The glyphs and the small controls at twice their size too, for a
    // scaled display ("@2x").
    for (const int scale : {1, 2}) {
        const QString at = scale == 1 ? QString() : QStringLiteral("@2x");
        ok &= Save(DocumentGlyph(true, scale), out.filePath("encriptar" + at + ".bmp"), "BMP");
        ok &= Save(DocumentGlyph(false, scale), out.filePath("desencriptar" + at + ".bmp"), "BMP");
        ok &= Save(SafeGlyph(scale), out.filePath("abrir" + at + ".bmp"), "BMP");
        ok &= Save(MemoryStickGlyph(scale), out.filePath("guardar" + at + ".bmp"), "BMP");
        ok &= Save(BarrierGlyph(scale), out.filePath("informacion" + at + ".bmp"), "BMP");
    }
    ok &= Save(MinimisePicture2x(), out.filePath("minimizar@2x.bmp"), "BMP");
    ok &= Save(ClosePicture2x(), out.filePath("cerrar@2x.bmp"), "BMP");
    ok &= Save(Emblem(), out.filePath("emblema.jpg"), "JPEG", 92);
    ok &= Save(Emblem(2), out.filePath("emblema@2x.jpg"), "JPEG", 92);
    ok &= Save(Banner(), out.filePath("banner.jpg"), "JPEG", 92);
    ok &= WriteIconGroup(out.filePath("MAINICON.ico"));
    ok &= Save(InstallerSide(), out.filePath("instalador-lateral.bmp"), "BMP");
    ok &= Save(InstallerHeader(), out.filePath("instalador-cabecera.bmp"), "BMP");
    // The desktop's icon theme takes the same seal as PNG pictures.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        out.mkpath(folder);
        ok &= Save(IconImage(size), out.filePath(folder + "/com.example.Sigilano.png"), "PNG");
    }
    // The web host copy's icon for a phone's home screen, cropped there.
    out.mkpath("web");
    ok &= Save(MaskableIcon(512), out.filePath("web/icon-maskable-512.png"), "PNG");
    return ok ? 0 : 1;
}
