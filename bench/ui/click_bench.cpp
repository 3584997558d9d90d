// One click of the calculate button, from the press to the panel drawn, on Qt's offscreen
// platform: the worked example typed into the window once, then per iteration a mouse click
// on Command1 (press and release, the click handler runs the whole calculation) and a
// synchronous repaint of the result panel, which lays the outcome out and draws it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "calc/panel_outcome.h"
#include "ui/main_window.h"
#include "ui/program.h"
#include "ui/result_panel.h"

namespace {

using korvel::ui::MainWindow;

void TypeInto(QLineEdit& field, const QString& text) {
    field.setFocus(Qt::TabFocusReason);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
}

template <class Widget>
Widget& Control(const MainWindow& window, const char* name) {
    return *window.findChild<Widget*>(QString::fromLatin1(name));
}

std::unique_ptr<MainWindow> OpenWorkedExample() {
    auto window = korvel::ui::CreateMainWindow();
    korvel::ui::ShowMainWindow(*window);
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    TypeInto(*Control<QComboBox>(*window, "Combo2").lineEdit(), QStringLiteral("800"));
    TypeInto(*Control<QComboBox>(*window, "Combo1").lineEdit(), QStringLiteral("1.6"));
    TypeInto(*Control<QComboBox>(*window, "Combo3").lineEdit(), QStringLiteral("500"));
    TypeInto(Control<QLineEdit>(*window, "Text1"), QStringLiteral("50000"));
    TypeInto(Control<QLineEdit>(*window, "Text2"), QStringLiteral("200"));
    TypeInto(Control<QLineEdit>(*window, "Text3"), QStringLiteral("5000"));
    return window;
}

// The three result lines, and not a message: the worked example went through.
bool ShowsDriveResult(korvel::ui::ResultPanel& panel) {
    const auto& kept = panel.Kept();
    if (!kept) {
        return false;
    }
    int lines = 0;
    for (const korvel::PrintStep& step : kept->steps) {
        lines += step.kind == korvel::StepKind::TextLine ? 1 : 0;
    }
    return lines == 3 && panel.Layout().lines.size() == 3;
}

void BM_ClickToPanelDrawn(benchmark::State& state) {
    const auto window = OpenWorkedExample();
    if (window == nullptr) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    auto& button = Control<QPushButton>(*window, "Command1");
    korvel::ui::ResultPanel& panel = window->Panel();
    for (auto _ : state) {
        QTest::mouseClick(&button, Qt::LeftButton);
        panel.repaint();
    }
    if (!ShowsDriveResult(panel)) {
        state.SkipWithError("the panel does not show the three result lines");
    }
}
BENCHMARK(BM_ClickToPanelDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char* argv[]) {
    // Before the QApplication exists: no display needed, nothing shown on one.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    korvel::ui::SetUpApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
