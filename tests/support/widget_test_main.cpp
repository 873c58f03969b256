#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Text is measured in DejaVu Sans (and DejaVu Sans Mono where a test asks for it) on every
// machine, whatever fonts the system has, so measured extents are the same everywhere.
bool loadTestFonts()
{
    const QString folder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    QString sansFamily;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"}) {
        const QString path = folder + QLatin1StringView(name);
        // Handed over as data rather than a path: with the file mapped, LeakSanitizer's exit
        // check crashed in a test that also decodes a JPEG wallpaper.
        QFile file(path);
        const int id = file.open(QIODevice::ReadOnly)
                           ? QFontDatabase::addApplicationFontFromData(file.readAll())
                           : -1;
        if (id < 0) {
            std::fprintf(stderr, "cannot load the test font %s (install fonts-dejavu-core)\n",
                         qPrintable(path));
            return false;
        }
        if (sansFamily.isEmpty())
            sansFamily = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    QFont font(sansFamily);
    font.setPointSize(10);
    QApplication::setFont(font);
    return true;
}

// Gives each test the application's look as it was when the tests began. Some tests apply a theme
// to the whole application, as the program does; its font, colours and style sheet would
// otherwise reach every test after them, whose outcome would then hang on the order the tests
// happen to run in.
class ApplicationLookRestorer : public ::testing::EmptyTestEventListener
{
public:
    ApplicationLookRestorer()
        : palette_(QApplication::palette())
        , toolTipPalette_(QToolTip::palette())
        , font_(QApplication::font())
        , styleSheet_(qApp->styleSheet())
    {}

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (qApp->styleSheet() != styleSheet_)
            qApp->setStyleSheet(styleSheet_);
        if (QApplication::palette() != palette_)
            QApplication::setPalette(palette_);
        if (QToolTip::palette() != toolTipPalette_)
            QToolTip::setPalette(toolTipPalette_);
        if (QApplication::font() != font_)
            QApplication::setFont(font_);
    }

private:
    const QPalette palette_;
    const QPalette toolTipPalette_;
    const QFont font_;
    const QString styleSheet_;
};

} // namespace

// Tests of widgets run with a full QApplication (offscreen in CTest) and with the standard paths
// in test mode, so nothing touches the real per-user directories.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vellora-tests"));
    if (!loadTestFonts())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    // The listeners' list owns what it is given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationLookRestorer);
    return RUN_ALL_TESTS();
}
