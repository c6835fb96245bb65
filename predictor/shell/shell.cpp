#include "predictor/shell/shell.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "common/failure.h"
#include "common/text_file.h"
#include "predictor/shell/form.h"
#include "predictor/shell/messages.h"
#include "predictor/shell/window_events.h"

namespace pavu {

namespace {

struct WindowBehaviour {
  void (*connect)(Shell&, Form&);
  void (*load)(Shell&, Form&);
};

// In the order of Window.
constexpr WindowBehaviour kBehaviours[] = {
    {connect_op, nullptr},              // OP
    {connect_ys, load_ys},              // YS
    {connect_kaisai, load_kaisai},      // KAISAI
    {nullptr, load_yosou},              // YOSOU
    {connect_sho, nullptr},             // SHO
    {connect_ka, nullptr},              // KA
};
static_assert(std::size(kBehaviours) == kAllWindows.size());

std::size_t index_of(Window window) { return static_cast<std::size_t>(window); }

}  // namespace

std::string_view window_name(Window window) { return window_layouts()[index_of(window)].name; }

Shell::Shell(ShellServices services) : services_(std::move(services)) {}

Shell::~Shell() {
  for (Form*& form : forms_) {
    delete form;
    form = nullptr;
  }
  // Windows unloaded from their own handlers were left for the event loop to delete.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Shell::start() { show(Window::OP); }

Form& Shell::load(Window window) {
  const WindowLayout& layout = window_layouts()[index_of(window)];
  auto* form = new Form(layout, [this, window] { handle([this, window] { frame_closed(window); }); });
  // The window counts as loaded from here on, so that its load handler can use it like any other.
  forms_[index_of(window)] = form;
  const WindowBehaviour& behaviour = kBehaviours[index_of(window)];
  if (behaviour.connect) behaviour.connect(*this, *form);
  if (behaviour.load) behaviour.load(*this, *form);
  return *form;
}

void Shell::frame_closed(Window window) {
  // The confirmation closed before its run has begun is its 戻 る; once the run is under way (YOSOU is
  // loaded) closing it stops the run and the program, as closing the last window does.
  if (window == Window::KAISAI && !loaded(Window::YOSOU)) {
    back_to_list(*this);
    return;
  }
  // The window hides itself as it closes, keeping what it holds; the program ends only with the last
  // window on the screen (the two result windows may both be there).
  for (Window other : kAllWindows)
    if (other != window && forms_[index_of(other)] && forms_[index_of(other)]->isVisible()) return;
  end_program();
}

Form& Shell::use(Window window) {
  Form* form = forms_[index_of(window)];
  return form ? *form : load(window);
}

void Shell::show(Window window) {
  Form& form = use(window);
  form.show();
  form.raise();
  form.activateWindow();
}

void Shell::hide(Window window) { use(window).hide(); }

void Shell::unload(Window window) {
  Form* form = forms_[index_of(window)];
  if (!form) return;
  forms_[index_of(window)] = nullptr;
  form->hide();
  // The handler that unloads a window may be running inside it; Qt deletes it once that handler is done.
  form->deleteLater();
}

Form* Shell::loaded(Window window) const { return forms_[index_of(window)]; }

Form* Shell::loaded(std::string_view name) const {
  for (Window window : kAllWindows)
    if (window_name(window) == name) return loaded(window);
  return nullptr;
}

void Shell::handle(const std::function<void()>& handler) {
  if (ended_) return;
  try {
    handler();
  } catch (const FileError& error) {
    fail(error.path(), error.failure());
  } catch (const ProgramEnded&) {
    // The program ended while the handler was paused; there is nothing left to do.
  } catch (const std::exception& error) {
    // Memory running out, a missing code-page module, ...: told like a file error, then the end.
    fail({}, failure_text(error));
  } catch (...) {
    fail({}, kUnknownFailure);
  }
}

void Shell::fail(std::string_view sjis_path, std::string_view failure) {
  if (ended_) return;
  // The message itself may fail (no memory left to build it): the program still ends.
  try {
    services_.show_error(failure_message(sjis_path, failure));
  } catch (...) {
  }
  end_program(1);
}

void Shell::pause() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (ended_) throw ProgramEnded{};
}

void Shell::end_program(int exit_status) {
  if (ended_) return;
  ended_ = true;
  for (Window window : kAllWindows) unload(window);
  if (services_.leave_program) services_.leave_program(exit_status);
}

void on_click(Shell& shell, Form& form, const char* button, void (*handler)(Shell&)) {
  Shell* s = &shell;
  QObject::connect(form.control_as<QAbstractButton>(button), &QAbstractButton::clicked, &form,
                   [s, handler] { s->handle([s, handler] { handler(*s); }); });
}

void quit_program(Shell& shell) {
  shell.pause();
  shell.end_program();
}

}  // namespace pavu
