/*
 * Turns a table of effect pages into a dialog of controls, and the values of the shown page into
 * one image operation. The constructor builds a panel for each known page name and fills pages_,
 * readers_ and writers_ in the same order as the rows of Pages and the panels of Stack, so one row
 * number indexes them together. A changed control or row leads to preview(), which gets the
 * operation from CurrentOperation() and shows it. OK stores the operation built the same way in
 * Applied.
 */
#include "picture/PreviewsDialog.h"

#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "platform/StyledWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using imageops::Operation;

namespace {

// Rounds to the nearest pixel, halves away from zero: 25 percent of 333 is 83.25 and gives 83, 50
// percent of 5 is 2.5 and gives 3.
int percentOf(int percent, int length) { return int(std::lround(double(percent) * length / 100)); }

}  // namespace

// The operation functions read their values by position, so the order of a page's params and the
// indices in its function must change together. The table is built on the first call and stays put
// afterwards, which lets TPreviews keep plain pointers to its pages.
const std::vector<PreviewPage>& PreviewPages() {
  using V = const std::vector<int>&;
  static const std::vector<PreviewPage> pages = {
      {"Contrast", {{"Contrast", -100, 100, 20}}, [](V v, QSize) -> Operation { return imageops::Contrast{double(v[0])}; }},
      {"HSV",
       {{"Hue", -180, 180, 0}, {"Saturation", -100, 100, 0}, {"Value", -100, 100, 0}},
       [](V v, QSize) -> Operation { return imageops::HsvChange{v[0], v[1], v[2]}; }},
      {"HSL",
       {{"Hue", -180, 180, 0}, {"Saturation", -100, 100, 0}, {"Luminosity", -100, 100, 0}},
       [](V v, QSize) -> Operation { return imageops::HslChange{v[0], v[1], v[2]}; }},
      {"RGB",
       {{"Red", -255, 255, 0}, {"Green", -255, 255, 0}, {"Blue", -255, 255, 0}},
       [](V v, QSize) -> Operation { return imageops::IntensityRgb{v[0], v[1], v[2]}; }},
      {"Equalization",
       {{"Lowest level", 0, 255, 0}, {"Highest level", 0, 255, 255}},
       [](V v, QSize) -> Operation {
         // Each level becomes a grey, the same number in red, green and blue.
         return imageops::HistEqualize{QColor(v[0], v[0], v[0]), QColor(v[1], v[1], v[1])};
       }},
      {"FFT",
       {{"Filter", 0, 1, 0, "Low pass (smooth)|High pass (keep detail)"}, {"Cut-off (%)", 1, 100, 20}},
       [](V v, QSize) -> Operation { return imageops::FrequencyFilter{v[0] == 1, double(v[1])}; }},
      {"Gamma Correction",
       {{"Gamma (tenths)", 1, 50, 15}},
       [](V v, QSize) -> Operation { return imageops::GammaCorrect{v[0] / 10.0, 7}; }},
      {"Sharpen",
       {{"Amount (%)", -100, 500, 50}, {"Neighbours", 0, 1, 0, "4 (cross)|8 (square)"}},
       [](V v, QSize) -> Operation { return imageops::Sharpen{v[0], v[1] == 1 ? 8 : 4}; }},
      {"User filter",
       {{"", -14, 14, 0}, {"", -14, 14, 0}, {"", -14, 14, 0},
        {"", -14, 14, 0}, {"", -14, 14, 1}, {"", -14, 14, 0},
        {"", -14, 14, 0}, {"", -14, 14, 0}, {"", -14, 14, 0},
        {"Divisor", 1, 100, 1}},
       [](V v, QSize) -> Operation {
         imageops::Filter3x3 f;
         // The first nine params are the kernel and the tenth is the divisor. The starting values
         // are 1 at index 4, 0 in the other cells and a divisor of 1.
         for (int i = 0; i < 9; ++i) f.kernel[size_t(i)] = v[size_t(i)];
         f.divisor = v[9];
         return f;
       },
       3},
      {"Bump map",
       {{"Light from left (%)", 0, 100, 25}, {"Light from top (%)", 0, 100, 25}, {"Depth", 1, 100, 20}},
       [](V v, QSize) -> Operation { return imageops::BumpMap{v[0], v[1], v[2]}; }},
      {"Lens",
       {{"Left (%)", 0, 100, 25}, {"Top (%)", 0, 100, 25}, {"Width (%)", 1, 100, 50}, {"Height (%)", 1, 100, 50},
        {"Refraction (tenths)", 1, 50, 20}},
       [](V v, QSize s) -> Operation {
         // The operation takes the vertical value before the horizontal one while the page lists
         // left before top, hence the crossed indices. A top of 25 percent on a picture 400 pixels
         // high becomes 100.
         return imageops::Lens{percentOf(v[1], s.height()), percentOf(v[0], s.width()), percentOf(v[3], s.height()),
                               percentOf(v[2], s.width()), v[4] / 10.0};
       }},
      {"Wave",
       {{"Amplitude", 0, 200, 10}, {"Wavelength", 1, 1000, 80}, {"Phase", 0, 360, 0}},
       [](V v, QSize) -> Operation { return imageops::Wave{v[0], v[1], v[2]}; }},
      {"Morph filters",
       {{"Filter", 0, 3, 0, "Erode|Dilate|Open|Close"}, {"Size", 1, 25, 3}},
       [](V v, QSize) -> Operation {
         // The index of the chosen text is cast straight to the enum, so the order of the texts
         // has to follow the order of MorphologyKind.
         return imageops::Morphology{imageops::MorphologyKind(v[0]), v[1]};
       }},
      {"Rotate",
       {{"Angle", -180, 180, 15}},
       [](V v, QSize) -> Operation { return imageops::Rotate{double(v[0]), true, 1, QColor()}; }},
  };
  return pages;
}

TPreviews::TPreviews(QWidget* parent, const QStringList& pages, bool canApply)
    : EffectDialog(parent, "fPreviews", QStringLiteral("Previews"), QStringLiteral("Editing Pictures and Images.htm")) {
  setSizeGripEnabled(true);
  Heading->setText(canApply ? QStringLiteral("Choose an Effect, Set it, Click OK to Apply it")
                            : QStringLiteral("Try the Effects on the Picture"));
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  Pages = new QListWidget(Frame1);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->setFixedWidth(170);
  Stack = new QStackedWidget(Frame1);
  Stack->setObjectName(QStringLiteral("Stack"));
  row->addWidget(Pages);
  row->addWidget(Stack, 1);
  body()->addLayout(row);

  for (const QString& name : pages) {
    const PreviewPage* page = nullptr;
    for (const PreviewPage& p : PreviewPages())
      if (name == QLatin1String(p.name)) page = &p;
    // An unknown name is skipped before anything is added, which keeps the rows, panels, readers
    // and writers aligned.
    if (!page) continue;
    pages_.push_back(page);
    Pages->addItem(name);
    auto* panel = new QWidget(Stack);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    std::vector<std::function<int()>> read;
    std::vector<std::function<void(int)>> write;
    int cell = 0;
    for (const PreviewParam& param : page->params) {
      // Each control takes three grid columns: label, then slider and spin box or a combo box
      // across both. On the user filter page, with 3 controls to a row, control 4 lands in row 1,
      // column 3, and the divisor, control 9, in row 3, column 0.
      const int r = cell / page->columns;
      const int c = (cell % page->columns) * 3;
      ++cell;
      auto* label = new QLabel(QString::fromLatin1(param.label), panel);
      labels_ << label;
      grid->addWidget(label, r, c);
      // For a choice the value is the combo box index; the param's min and max are not used to
      // limit it.
      if (param.choices) {
        auto* combo = new QComboBox(panel);
        combo->addItems(QString::fromLatin1(param.choices).split(QLatin1Char('|')));
        combo->setCurrentIndex(param.value);
        grid->addWidget(combo, r, c + 1, 1, 2);
        // Connected only after the starting value is set, so building the page starts no preview.
        // The spin box below follows the same order.
        connect(combo, &QComboBox::currentIndexChanged, this, &TPreviews::preview);
        read.push_back([combo] { return combo->currentIndex(); });
        write.push_back([combo](int v) { combo->setCurrentIndex(v); });
        continue;
      }
      auto* spin = new QSpinBox(panel);
      spin->setRange(param.min, param.max);
      spin->setValue(param.value);
      read.push_back([spin] { return spin->value(); });
      write.push_back([spin](int v) { spin->setValue(v); });
      connect(spin, &QSpinBox::valueChanged, this, &TPreviews::preview);
      // Pages with several controls side by side get narrow spin boxes and no sliders.
      if (page->columns > 1) {
        spin->setFixedWidth(72);
        grid->addWidget(spin, r, c + 1);
        continue;
      }
      auto* slider = new QSlider(Qt::Horizontal, panel);
      slider->setRange(param.min, param.max);
      slider->setValue(param.value);
      grid->addWidget(slider, r, c + 1);
      grid->addWidget(spin, r, c + 2);
      // Slider and spin box set each other; the exchange ends because setting a value already held
      // emits no signal. Only the spin box is connected to preview(), so moving the slider reaches
      // it through the spin box and one step gives one preview.
      connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
      connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    }
    // The row after the last control takes the spare height and keeps the controls at the top.
    // Spare width goes to the slider column on a one-column page, else to the column after the
    // last control (9 for three columns).
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(page->columns == 1 ? 1 : page->columns * 3, 1);
    Stack->addWidget(panel);
    readers_.push_back(std::move(read));
    writers_.push_back(std::move(write));
  }
  // The list reports row -1 when nothing is current; that leaves the stack and preview as they
  // are.
  connect(Pages, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    Stack->setCurrentIndex(row);
    preview();
  });
  if (!canApply) {
    OKBtn1->hide();
    CancelBtn->setText(QStringLiteral("Close"));
  }
  resize(860, 640);
}

void TPreviews::FormShow() {
  // Clears the effect of an earlier showing, so closing without OK leaves Applied empty. Selecting
  // row 0 previews through the row signal; a row that is already current would emit none, so
  // preview() is called directly then.
  Applied.reset();
  PaintListBoxes({Pages});
  if (Pages->count() > 0 && Pages->currentRow() < 0)
    Pages->setCurrentRow(0);
  else
    preview();
}

// Reads the controls in the order of the page's params, as the operation function expects them.
// The size is that of the source picture, which pages set in percent need to get pixels. Returns
// nothing while no row is current.
std::optional<Operation> TPreviews::CurrentOperation() const {
  const int page = Pages->currentRow();
  if (page < 0 || size_t(page) >= pages_.size()) return std::nullopt;
  std::vector<int> values;
  for (const auto& read : readers_[size_t(page)]) values.push_back(read());
  return pages_[size_t(page)]->operation(values, source().picture().size());
}

// Goes through the control itself, so a spin box limits the value to its range and a real change
// runs preview() as if the user had made it. An index the page lacks is ignored.
void TPreviews::setValue(int index, int value) {
  const int page = Pages->currentRow();
  if (page < 0 || size_t(page) >= writers_.size() || index < 0 || size_t(index) >= writers_[size_t(page)].size()) return;
  writers_[size_t(page)][size_t(index)](value);
}

void TPreviews::preview() {
  if (const std::optional<Operation> op = CurrentOperation()) {
    WaitCursor wait;
    showPreview(*op);
  }
}

void TPreviews::OKBtn1Click() {
  // Built afresh from the controls at the click, not taken from the last preview. It is empty when
  // the dialog has no page, so a caller has to check it even after OK.
  Applied = CurrentOperation();
  AppGlobals.Cancelled = false;
  accept();
}
