#pragma once
// Event handlers run through RunHandler, so that no exception ever leaves a Qt slot. What the
// handler throws is shown the way every window shows it, caught in this order:
//   EFS::EFIntegrityException  the serious-problem box (warning, OK and Help, help context 8001)
//   EFS::EFException           an information box with the engine's text, untranslated
//   EWideException             an information box with its message, none when the message is empty
//   any other                  an information box with its message
// Windows connect every signal to their handlers with ConnectHandler, never with a plain
// QObject::connect: the handler then runs through RunHandler, the box is shown and whoever
// emitted the signal carries on as if the handler had returned. Only wiring between Qt's own
// objects that runs no code of ours (a signal relayed as another signal) stays plain.
#include <QObject>
#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "ui/core/help_contexts.h"

// Shows the box for an exception caught by a handler.
void ShowHandlerException(std::exception_ptr error) noexcept;

// The serious-problem box for an integrity error met during a command; the run goes on.
void SeriousErrorBox(const QString& message);

// Runs the handler body; returns false when it ended with an exception, which has been shown.
template <typename Body>
bool RunHandler(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    ShowHandlerException(std::current_exception());
    return false;
  }
}

namespace handler_slot {

// The slot ConnectHandler gives Qt: it calls the handler through RunHandler with as many of the
// signal's leading arguments as the handler takes (Qt tries the whole list first, then one fewer,
// and so on).
template <typename Handler>
class Slot {
 public:
  explicit Slot(Handler handler) : handler_(std::move(handler)) {}

  template <typename... Args>
  void operator()(Args&&... args) requires std::invocable<Handler&, Args...> {
    RunHandler([&] { std::invoke(handler_, std::forward<Args>(args)...); });
  }

 private:
  Handler handler_;
};

// A member function is called on the receiver; any other handler as it is.
template <typename Receiver, typename Handler>
auto Bind(Receiver* receiver, Handler handler) {
  if constexpr (std::is_member_function_pointer_v<Handler>) {
    return Slot(std::bind_front(handler, receiver));
  } else {
    return Slot(std::move(handler));
  }
}

}  // namespace handler_slot

// Connects the sender's signal to a handler run through RunHandler. The handler is a member
// function of the receiver (`&TfmFind::Button1Click`, `&QDialog::accept`) or any callable (a
// lambda); it takes the signal's leading arguments, or none. The receiver is the connection's
// context: the connection ends when it is destroyed, and a queued connection runs the handler on
// its thread.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection ConnectHandler(const Sender* sender, Signal signal, Receiver* receiver, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
  static_assert(std::is_base_of_v<QObject, Receiver>, "the receiver is the connection's QObject context");
  return QObject::connect(sender, signal, receiver, handler_slot::Bind(receiver, std::move(handler)), type);
}
