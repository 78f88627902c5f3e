// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleForm.h"

#include "gui/ViewManager.h"
#include "platform/QtRuntime.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using guitest::SampleForm;

TEST(ViewManager, MakesOneViewPerFormThatFollowsItsVisibility) {
    gui::ViewManager views;
    SampleForm form;
    gui::FormView& view = views.show(form);
    EXPECT_EQ(&views.show(form), &view);
    EXPECT_EQ(views.view(form), &view);
    EXPECT_FALSE(view.isVisible());
    form.setVisible(true);
    EXPECT_TRUE(view.isVisible());
    form.setVisible(false);
    EXPECT_FALSE(view.isVisible());
}

TEST(ViewManager, ViewGoesWithItsFormAndWithTheManager) {
    QPointer<gui::FormView> ofDestroyedForm, ofLivingForm;
    SampleForm living;
    {
        gui::ViewManager views;
        auto form = std::make_unique<SampleForm>();
        ofDestroyedForm = &views.show(*form);
        ofLivingForm = &views.show(living);
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ofDestroyedForm.isNull());
        EXPECT_FALSE(ofLivingForm.isNull());
    }
    EXPECT_TRUE(ofLivingForm.isNull());
}

TEST(ViewManager, ModalShowingMakesTheViewApplicationModalWhileShown) {
    gui::ViewManager views;
    QtRuntime runtime;
    runtime.onModal = [&views](ui::Form& form, bool modal) { views.setModal(form, modal); };
    SampleForm other;
    other.setVisible(true);
    views.show(other);
    SampleForm dialog;
    Qt::WindowModality whileShown = Qt::NonModal;
    const QWidget* activeModal = nullptr;
    QTimer::singleShot(0, [&] {
        whileShown = views.view(dialog)->windowModality();
        activeModal = QApplication::activeModalWidget();
        dialog.setVisible(false);  // the person pressed OK
    });
    runtime.showModal(dialog);
    const gui::FormView* view = views.view(dialog);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(whileShown, Qt::ApplicationModal);
    EXPECT_EQ(activeModal, view);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
