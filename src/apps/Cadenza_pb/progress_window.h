// The render run's progress window: a small captionless modal window with
// the progress bar, the frame numbers and "Stop".
#pragma once

#include "forms/form.h"
#include "timeline/render_run.h"

namespace wex {

class Label;
class OneShotTimer;
class PictureBox;
class kv_button;

class ProgressWindow : public Form {
    Q_OBJECT
  public:
    explicit ProgressWindow(QWidget* owner);

    Label* label() const { return label_; }
    kv_button* stop() const { return stop_; }
    OneShotTimer* timer() const { return timer_; }

    // Shows the window modal, centred on `owner` and in front, and returns
    // once it is hidden or unloaded again. Each showing starts a new run:
    // "Stop" counts from here.
    void showModal(const QWidget& owner);
    // "Stop" was clicked (or the window unloaded) since the run began; stays
    // so even if something shows the window again before the run looks.
    bool stopRequested() const { return stopRequested_; }

    // The bar's tables: the fill and mask images and what the window shows
    // under the bar now.
    void captureBar();
    const timeline::BarTables& bar() const { return bar_; }
    void DisplayBar(float fraction);

  signals:
    void loaded();
    void painted();
    void hidden();

  protected:
    void onLoad() override { emit loaded(); }
    void onPaint() override { emit painted(); }
    // An unloaded window's timer goes with it: a Stop before the first tick
    // cancels the run.
    void onUnload() override;
    void hideEvent(QHideEvent* event) override;

  private:
    Label* label_;
    kv_button* stop_;
    PictureBox* fill_;
    PictureBox* mask_;
    OneShotTimer* timer_;
    timeline::BarTables bar_;
    bool stopRequested_ = false;
};

}  // namespace wex
