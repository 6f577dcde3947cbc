// A started frmMain on a temporary installation, shown offscreen and active, for the page tests.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "dialogs/controls.h"
#include "registry/registrationcontroller.h"
#include "shell/frmmain.h"
#include "support/install.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "widgets/tabstrip.h"

class PagesTest : public ::testing::Test {
 protected:
  // Extra files in the client folder are made before start-up by overriding this.
  virtual void PrepareClient() {}
  // Lines added to the own settings file before start-up.
  virtual std::string OwnIniExtra() const { return {}; }

  void SetUp() override {
    PrepareClient();
    install.WriteReadyOwnIni(OwnIniExtra());
    window = install.MakeWindow();
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    // The registration buttons take their states when the start-up read on its worker thread
    // answers; the tests see the window as it then stays.
    auto* registrations = window->findChild<RegistrationController*>();
    ASSERT_NE(registrations, nullptr);
    ASSERT_TRUE(WaitFor([registrations] { return registrations->Settled(); }));
    install.dialogs.Clear();
  }
  void TearDown() override {
    if (window) {
      window->SuppressOwnSave = true;
      window->close();
    }
  }

  cTabStrip* Strip() const {
    return window->findChild<cTabStrip*>("clsTabStrip", Qt::FindDirectChildrenOnly);
  }
  // The tab window: the widget the tab strip host hands its focus to.
  QWidget* TabWindow() const { return window->pages.tabHost->focusProxy(); }
  // The page switch as the user's click on tab page + 1 raises it.
  void Show(int page) {
    Strip()->SetSelectedItem(page + 1);
    window->ShowPage();
  }
  template <class T = QWidget>
  T* Find(const char* name) const {
    return Control<T>(window.get(), name);
  }
  void Touch(const char* file) { WriteBytes(install.clientDir.File(file), "x"); }

  TestInstall install;
  std::unique_ptr<frmMain> window;
};
