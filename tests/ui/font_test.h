#pragma once

#include <QObject>
#include <memory>

#include "ui/main_window.h"

namespace korvel::ui::test {

class FontTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void outcomeGlyphsComeFromTheMappedFace_data();
    void outcomeGlyphsComeFromTheMappedFace();
    void captionsUseTheChineseSansFace();

  private:
    std::unique_ptr<MainWindow> window_;
};

}  // namespace korvel::ui::test
