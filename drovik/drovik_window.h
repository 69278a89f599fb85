// The sample's one window, "Tracemont automation, sample 1": five buttons
// and a tick box, each running a fixed sequence of automation calls on a
// Tracemont document of its own, the list of the points it reads back and
// the lines it writes. Opening the window starts the Tracemont instance
// (Open), closing it ends the instance.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "drovik/automation_object.h"
#include "drovik/button_pictures.h"
#include "drovik/sample_commands.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace tracemont::drovik {

class WrittenLines;

class DrovikWindow : public QWidget, public SampleView {
  Q_OBJECT

 public:
  // Lines of the trace: what the window writes and lists.
  using Trace = std::function<void(const std::string&)>;

  // `factory` makes the automation object when the window opens.
  explicit DrovikWindow(ObjectFactory factory, Trace trace = {}, QWidget* parent = nullptr);

  // Creates the object and starts a new document with Tracemont's window
  // shown; a failure is written and leaves the window without an object.
  void Open();

  // Where the picture that "Digitize" puts behind the plot is: money.gif
  // beside the program.
  static QString PicturePath();

  // SampleView
  void WriteLine(const std::string& text) override;
  void ResetPointList() override;
  void AddPointRow(const std::string& x, const std::string& y, const std::string& z) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPushButton* AddButton(const char* name, const char* caption, const char* tip,
                         ButtonPicture picture);
  void SetColumns();
  // Runs one command at a time: a press while a command waits for the
  // server is refused, and a close waits for the command's end.
  void RunCommand(const std::function<void()>& command);
  void VisibleClicked(bool checked);

  ObjectFactory factory_;
  Trace trace_;
  std::unique_ptr<AutomationObject> object_;
  SampleCommands commands_;

  QCheckBox* checkVisible_ = nullptr;
  QTreeWidget* list_ = nullptr;
  WrittenLines* lines_ = nullptr;

  bool busy_ = false;
  bool closeRequested_ = false;
  QTimer busyCursor_;
  bool cursorShown_ = false;
};

}  // namespace tracemont::drovik
