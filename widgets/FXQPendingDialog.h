// FXQPendingDialog: the window shown while queued operations run on a worker thread. The banner
// and the product's mark on the left; on the right the mark-up description of the current
// operation, its phase, its progress (or one of two notices in its place), the overall progress
// with the time left, and, with DECOR_CLOSE, a cancel button.
//
// Threads: the setters are the worker's interface. Each takes the GUI lock (the graphics layer's),
// changes the widgets and gives the lock back with the wake-up, so the GUI thread repaints; a text
// handed over is copied before the setter returns, so the worker may free it at once. The values
// both threads read (progress and totals, the cancelled flag, the start of timing) are atomics.
// Everything else is for the GUI thread.
//
// Time left: after resetTiming, the overall progress v of a total T gives (elapsed x (T - v) / v)
// seconds, with elapsed never below 0 and no estimate at all for v = 0 or v >= T. The label says
// "estimating" until the first estimate, two seconds after timing starts; later it follows every
// fall of the estimate at once and a rise only when ten seconds have passed since it last changed.
// Once the run is cancelled or has ended (endTiming) the label shows no time at all.
#pragma once

#include "toolkit/FXDialogBox.h"

#include <atomic>

class FXButton;
class FXIcon;
class FXLabel;
class FXProgressBar;
class FXQTextView;
class FXSwitcher;
class FXVerticalFrame;

class FXQPendingDialog : public FXDialogBox {
    FXDECLARE(FXQPendingDialog)
public:
    enum {
        ID_OPERATIONTEXT = 61,
        ID_PROGRESS,
        ID_TOTAL,
        ID_PHASETEXT,
        ID_SHOWPANEL,
        ID_OVERALLPROGRESS,
        ID_OVERALLTOTAL,
        ID_LAST
    };
    // Panels of the operation's area.
    enum { PANEL_PROGRESS = 0, PANEL_FIRST_NOTICE = 1, PANEL_SECOND_NOTICE = 2 };

    FXQPendingDialog(FXWindow* owner, const FXWString& caption, FXuint opts = 0x220000, FXint x = 0, FXint y = 0,
                     FXint w = 0, FXint h = 0, FXint pl = 10, FXint pr = 10, FXint pt = 10, FXint pb = 10,
                     FXint hs = 4, FXint vs = 4);
    // Gives the pictures back to the application, which keeps them.
    ~FXQPendingDialog() override;

    // ---------------------------------------------------------------- any thread
    void setOperationText(const FXWString& markup);
    void setPhaseText(const FXWString& text);
    void setProgress(FXuint value);
    void setTotal(FXuint value);
    void setOverallProgress(FXuint value);
    void setOverallTotal(FXuint value);
    void showProgressBar();
    void showFirstNotice();
    void showSecondNotice();
    // Nothing on a dialog without a cancel button.
    void setCancelEnabled(FXbool enabled);
    FXuint getProgress() const { return progress.load(); }
    FXuint getTotal() const { return total.load(); }
    FXuint getOverallProgress() const { return overallProgress.load(); }
    FXuint getOverallTotal() const { return overallTotal.load(); }
    // Set once by cancel, never reset.
    FXbool isCancelled() const { return cancelled.load(); }
    // Timing starts again now: the estimate waits two seconds.
    void resetTiming();
    // The run stopped or ended: no time left is shown any more, until resetTiming.
    void endTiming();

    // ---------------------------------------------------------------- GUI thread
    // Back colour of the banner panel and its pictures.
    void setPanelBackColor(FXColor color);
    // The banner's width plus 370; 370 without the banner.
    FXint getDefaultWidth() override;
    // 400 without the banner; else the banner panel's height and the paddings.
    FXint getDefaultHeight(FXint w = -1) override;
    // Marks the run cancelled; a derived dialog also stops the work, then calls this one.
    virtual void cancel();

    long onKeyPress(FXObject* sender, FXSelector sel, void* data);
    long onCmdCancel(FXObject* sender, FXSelector sel, void* data);
    long onCmdOperationText(FXObject* sender, FXSelector sel, void* data);
    long onCmdProgress(FXObject* sender, FXSelector sel, void* data);
    long onCmdTotal(FXObject* sender, FXSelector sel, void* data);
    long onCmdPhaseText(FXObject* sender, FXSelector sel, void* data);
    long onCmdShowPanel(FXObject* sender, FXSelector sel, void* data);
    long onCmdOverallProgress(FXObject* sender, FXSelector sel, void* data);
    long onCmdOverallTotal(FXObject* sender, FXSelector sel, void* data);

    // For the tests and derived dialogs.
    FXQTextView* getOperationText() const { return operationText; }
    FXLabel* getTimeLabel() const { return timeLabel; }
    FXLabel* getPhaseLabel() const { return phaseLabel; }
    FXSwitcher* getSwitcher() const { return switcher; }
    FXProgressBar* getProgressBar() const { return progressBar; }
    FXProgressBar* getOverallBar() const { return overallBar; }
    FXButton* getCancelButton() const { return cancelButton; }
    FXVerticalFrame* getBannerPanel() const { return bannerPanel; }

protected:
    FXQPendingDialog() = default;
    // Seconds on a clock that never goes back; the estimate's only source of time.
    virtual FXlong currentTime() const;
    // A derived dialog may move the start forward to leave a pause out of the estimate.
    std::atomic<FXlong> startTime{0};

private:
    void buildContents();
    // Runs the handler under the GUI lock and wakes the GUI thread.
    void locked(FXSelector id, void* data);

    FXQTextView* operationText = nullptr;
    FXLabel* timeLabel = nullptr;
    FXLabel* phaseLabel = nullptr;
    FXLabel* overallLabel = nullptr;
    FXSwitcher* switcher = nullptr;
    FXProgressBar* progressBar = nullptr;
    FXLabel* firstNoticeLabel = nullptr;
    FXLabel* secondNoticeLabel = nullptr;
    FXProgressBar* overallBar = nullptr;
    FXButton* cancelButton = nullptr;
    FXVerticalFrame* bannerPanel = nullptr;
    FXIcon* bannerImage = nullptr;
    FXIcon* logoImage = nullptr;
    // Under the GUI lock.
    FXlong lastEstimateTime = 0;
    double lastEstimate = 0;
    bool timingEnded = false;
    std::atomic<FXuint> progress{0}, total{100}, overallProgress{0}, overallTotal{100};
    std::atomic<bool> cancelled{false};
};
