// What the automation members and the document server ask of the program
// when it runs as a server: the main window (made on first use, hidden until
// a client shows it), a new or opened document, digitizing the background
// picture, quitting; for a container, the plot opened in a window of its own
// and the plot edited in place inside the container's window.
//
// A window shown by a client belongs to the user until the user closes it.
// Closing it while clients still hold the document only hides it (the
// clients keep their server); closing it when none is left ends the program.
// A window a container opened belongs to the container: it goes with it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/ui/main_frame.h"
#include "automation/document_dispatch.h"
#include "model/document_file.h"

class QWindow;

namespace tracemont {

class AppSettings;
class CMainDoc;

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

  // How the window shows the document from now on: Standalone for an
  // automation client or a linked plot, Opened for a plot embedded in a
  // container. A hidden window of another role is made afresh.
  void SetWindowRole(FrameRole role) { windowRole_ = role; }
  // The document from a container's archive, or from the linked file `path`
  // (which the window's Save then writes). The document is empty and the
  // result says why on failure.
  FileResult LoadArchive(std::span<const std::uint8_t> bytes);
  FileResult OpenLinkedFile(const QString& path);
  // Open editing: the window is shown for the container, which keeps it:
  // the program still ends with the container.
  void ShowOpen();
  // In-place editing: the plot's window goes inside the container's window
  // `window` and follows its size; 0 ends it. False where it cannot be done:
  // no X11, no such window, or the plot is open in its own window.
  bool EmbedInto(unsigned long long window);
  bool InPlaceActive() const { return inPlaceHost_ != nullptr; }

  // A client showed the window and the user has not closed it since.
  bool UserControl() const { return userControl_; }
  // The window, when one has been made.
  CMainFrame* Frame() const { return frame_.get(); }

 signals:
  // AppQuit: end once the call has been answered.
  void QuitRequested();
  // The user closed the window while no client held the document.
  void WindowClosed();
  // The container should take the plot now: "&Refresh" in the opened
  // window, or the window went away.
  void ContainerUpdateRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMainFrame& MakeFrame(FrameRole role);
  void DropFrame();
  void EndInPlace();
  void FollowContainerSize();

  CMainDoc& doc_;
  QString programFolder_;
  std::function<bool()> hasClients_;
  std::unique_ptr<AppSettings> settings_;
  std::unique_ptr<CMainFrame> frame_;
  FrameRole windowRole_ = FrameRole::Standalone;
  QString linkedPath_;
  // The container's window while the plot is edited in place inside it.
  std::unique_ptr<QWindow> inPlaceHost_;
  unsigned long long inPlaceWindow_ = 0;
  QTimer sizeWatch_;
  bool userControl_ = false;
  bool quitting_ = false;
};

}  // namespace tracemont
