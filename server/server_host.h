// What the automation members ask of the program when it runs as a server:
// the main window (made on first use, hidden until a client shows it), a
// new or opened document, digitizing the background picture, quitting.
//
// A window shown by a client belongs to the user until the user closes it.
// Closing it while clients still hold the document only hides it (the
// clients keep their server); closing it when none is left ends the program.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "automation/document_dispatch.h"

namespace tracemont {

class AppSettings;
class CMainDoc;
class CMainFrame;

class ServerHost : public QObject, public AutomationHost {
  Q_OBJECT

 public:
  // `hasClients` tells whether any client still holds the document.
  ServerHost(CMainDoc& doc, QString programFolder, std::function<bool()> hasClients,
             QObject* parent = nullptr);
  ~ServerHost() override;

  bool Visible() const override;
  void SetVisible(bool visible) override;
  void NewDocument() override;
  bool OpenDocumentFile(const std::string& path) override;
  void Quit() override;
  CPlotDot* DigitizePicture(const DigitizeStyle& style) override;

  // A client showed the window and the user has not closed it since.
  bool UserControl() const { return userControl_; }
  // The window, when one has been made.
  CMainFrame* Frame() const { return frame_.get(); }

 signals:
  // AppQuit: end once the call has been answered.
  void QuitRequested();
  // The user closed the window while no client held the document.
  void WindowClosed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMainFrame& MakeFrame();

  CMainDoc& doc_;
  QString programFolder_;
  std::function<bool()> hasClients_;
  std::unique_ptr<AppSettings> settings_;
  std::unique_ptr<CMainFrame> frame_;
  bool userControl_ = false;
  bool quitting_ = false;
};

}  // namespace tracemont
