#include "setup/SetupDialog.h"

#include "core/DriverContext.h"
#include "core/EventGuard.h"
#include "core/Text.h"
#include "core/WebLinks.h"
#include "platform/Desktop.h"

frmSetup::frmSetup(DriverContext& ctx) : ctx_(ctx) {}

frmSetup::~frmSetup() = default;

setup::SetupForm& frmSetup::form() {
    if (!form_) {
        form_ = std::make_unique<setup::SetupForm>();
        ctx_.formCreated(*form_);
        Load();
    }
    return *form_;
}

void frmSetup::unload() {
    form_.reset();
}

void frmSetup::Load() {
    ctx_.desktop.setTopMost(*form_, true);
    form_->picASCOM.onClick = guarded(ctx_, [this] { openWebPage(ctx_, WebPage::Ascom); });
    form_->lblDriverInfo.setCaption("VARNO-Stepper Version " + QStringLiteral(DRAVO_VERSION));
}

void frmSetup::setTempCur(double temperature) {
    form().TempCurTF.setText(text::fixed(temperature, 1, 1));
}

void frmSetup::setStepTime(qint32 stepTime) {
    form().StepTimeTF.setText(QString::number(stepTime));
}

void frmSetup::showSensorDetected(bool found) {
    form().chkCanTemp.setChecked(found);
    form().chkCanTemp.setEnabled(false);
}
