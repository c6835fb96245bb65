// YS, the list of the meeting days filed in the data folder. Its Text1 holds the current choice, and
// every change of it becomes the selected meeting day.
#include <QLineEdit>
#include <QListWidget>

#include "common/config_file.h"
#include "predictor/shell/display_text.h"
#include "predictor/shell/form.h"
#include "predictor/shell/meeting_day_catalogue.h"
#include "predictor/shell/shell.h"
#include "predictor/shell/window_events.h"

namespace pavu {

void load_ys(Shell& shell, Form& ys) {
  const Config config = read_config();
  shell.values().data_folder = config.data_folder;
  shell.values().output_folder = config.output_folder;
  auto* list = ys.control_as<QListWidget>("LIST1");
  for (const FiledMeetingDay& day : list_meeting_days(config.data_folder)) list->addItem(display_text(day.day_text));
}

void connect_ys(Shell& shell, Form& ys) {
  auto* list = ys.control_as<QListWidget>("LIST1");
  auto* text = ys.control_as<QLineEdit>("Text1");

  // A click on an entry (also a selection moved by the keyboard) puts the entry into Text1.
  Shell* s = &shell;
  auto take_entry = [s, list, text] {
    s->handle([&] {
      if (QListWidgetItem* item = list->currentItem(); item && item->isSelected()) text->setText(item->text());
    });
  };
  QObject::connect(list, &QListWidget::itemClicked, list, take_entry);
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, take_entry);

  QObject::connect(text, &QLineEdit::textChanged, text, [s](const QString& now) {
    s->handle([&] { s->values().selected_meeting_day = sjis_text(now); });
  });

  // A double-click confirms: the click before it has already put the entry into Text1.
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [s, text] {
    s->handle([&] {
      s->show(Window::KAISAI);
      s->values().selected_meeting_day = sjis_text(text->text());
      s->hide(Window::YS);
    });
  });

  on_click(shell, ys, "Command2", quit_program);  // 中断
}

}  // namespace pavu
