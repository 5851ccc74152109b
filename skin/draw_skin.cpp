// Plain pictures until the skin is drawn: each named picture in its size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QDir out(argv[1]);
    const struct { const char* name; int w, h; } pictures[] = {
        {"face", 400, 120}, {"about", 400, 120}, {"open_files", 483, 311}, {"icon", 128, 128},
        {"minimize_down", 23, 27}, {"about_down", 20, 27}, {"exit_down", 20, 27},
        {"play_down", 68, 29}, {"stop_down", 66, 29}, {"prev_down", 65, 29},
        {"next_down", 65, 29}, {"repeat_down", 117, 29}, {"open_down", 69, 28},
        {"playlist_down", 70, 28}};
    for (const auto& p : pictures) {
        QImage image(p.w, p.h, QImage::Format_RGB32);
        image.fill(QColor(40, 40, 48));
        image.save(out.filePath(QString::fromLatin1(p.name) + ".png"));
    }
}
