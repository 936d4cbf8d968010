// The output files: four-digit names, the flow log's records with and without
// reactions, and bitmaps that read back with the sizes of their areas while the
// output number advances.
#include "ui/output_files.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/ui_support.hpp"

using namespace vorta;
using namespace vorta::ui;

namespace {

QString read_all(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

}  // namespace

class OutputFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(dir_.path())); }

    void names_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "WF0001.BMP";
        QTest::newRow("42") << 42 << "WF0042.BMP";
        QTest::newRow("123") << 123 << "WF0123.BMP";
        QTest::newRow("9999") << 9999 << "WF9999.BMP";
    }
    void names() {
        QFETCH(int, n);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(output_name("WF", n, ".BMP")), name);
    }

    // The records in their order; the reaction counts only when there are reactions, 23 for the air model.
    void flow_log_records() {
        Run r;
        r.clock.TFLOW = 0.5f;
        r.store.NMOL = 1234;
        r.clock.CCOLL = 5e6;
        r.clock.NSAMPL = 17;
        const QStringList lines = QString::fromStdString(flow_log(r)).split('\n');
        QCOMPARE(lines[0], QString());
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[2], QString(" Current Flow Log :-"));
        QCOMPARE(lines[4], QString(" Flow time 0.5  seconds"));
        QCOMPARE(lines[6], QString(" Current number of molecules 1234"));
        QVERIFY(lines[9].startsWith(" The total number of collisions 5"));
        QCOMPARE(lines[12], QString(" Number of molecule removals due to round-off errors is 0"));
        QCOMPARE(lines[15], QString(" Number os samples in the current results 17"));
        QVERIFY(!lines.join('\n').contains("reactions is"));
        r.gas.NREAC = 23;
        r.sums.RCOUNT.resize(23);
        r.sums.RCOUNT(20) = 7;
        const QStringList air = QString::fromStdString(flow_log(r)).split('\n');
        QCOMPARE(air.filter("reactions is").size(), 23);
        QCOMPARE(air[12], QString(" Number of  O2 + N  -> 2O + N    reactions is 0"));
        QCOMPARE(air[31], QString(" Number of  2O + M1 -> O2 + M1   reactions is 7"));
        QCOMPARE(air[35], QString(" Number of molecule removals due to round-off errors is 0"));
    }

    // Two requests give the numbers 0001 and 0002; the bitmaps read back with the sizes of their areas; the
    // log begins with VORTA.DAT; the small preset writes no screen bitmap.
    void bitmaps_and_numbers() {
        QFile dat("VORTA.DAT");
        QVERIFY(dat.open(QIODevice::WriteOnly));
        dat.write("notes of the case\n");
        dat.close();
        for (const int width : {1280, 800}) {
            MainWindow w(window_preset(width));
            w.backing().fill(qRgb(10, 200, 30));
            Run r;
            OutputRequest all{true, true, true, true};
            QVERIFY(write_output_files(w, r, all).empty());
            QVERIFY(write_output_files(w, r, all).empty());
            QCOMPARE(r.display.NOUTF, 3);
            for (const char* n : {"WF0001.BMP", "WF0002.BMP"}) {
                QImage img(QString::fromLatin1(n), "BMP");
                QCOMPARE(img.size(), w.area_rect(FLOW_BITMAP_AREA).size());
                QCOMPARE(img.pixel(3, 3), qRgb(10, 200, 30));
            }
            QCOMPARE(QImage("WS0002.BMP", "BMP").size(), w.area_rect(SURFACE_BITMAP_AREA).size());
            QCOMPARE(QFile::exists("W0001.BMP"), width != 800);
            if (width != 800) QCOMPARE(QImage("W0001.BMP", "BMP").size(), w.backing().size());
            QVERIFY(read_all("WL0002.TXT").startsWith("notes of the case\n\n\n Current Flow Log :-"));
            for (const char* n : {"WF0001.BMP", "WF0002.BMP", "WS0001.BMP", "WS0002.BMP", "W0001.BMP", "W0002.BMP",
                                  "WL0001.TXT", "WL0002.TXT"})
                QFile::remove(n);
        }
    }

    // A file that cannot be written is named in the answer; the others are written and the number advances.
    void unwritable_file_is_reported() {
        QDir().mkdir("WF0001.BMP");  // a directory where the bitmap should go
        MainWindow w(window_preset(1280));
        Run r;
        const std::string problem = write_output_files(w, r, {true, false, true, false});
        QVERIFY(QString::fromStdString(problem).contains("WF0001.BMP"));
        QVERIFY(QFile::exists("WL0001.TXT"));
        QCOMPARE(r.display.NOUTF, 2);
    }
};

VORTA_UI_TEST_MAIN(OutputFilesTest)
#include "output_files_test.moc"
