#include "season_store_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "store/store_keeper.h"
#include "util/text.h"

namespace zelkor {

SeasonStoreDialog::SeasonStoreDialog(SettingsStore& settings, const std::string& programDirectory, Prompter& prompter,
                                     QWidget* parent)
    : QDialog(parent), settings_(settings), programDirectory_(programDirectory), prompter_(prompter) {
  setWindowTitle("Season Store");
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel("Every offload, and every GPS data file you import, goes into the season store. Each fix "
                           "is kept once, however often a collar is offloaded.",
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  local_ = new QRadioButton(
      QString("This computer: %1").arg(QString::fromStdString(DefaultStorePath(programDirectory))), this);
  local_->setToolTip("A SQLite file in the data folder; nothing to set up");
  server_ = new QRadioButton("A team server (PostgreSQL):", this);
  server_->setToolTip("A PostgreSQL database the whole team writes to");
  url_ = new QLineEdit(this);
  url_->setPlaceholderText("postgresql://user@server/zelkor");
  url_->setToolTip("The server's connection URL: postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE. The database "
                   "must exist; Zelkor makes its tables.");
  layout->addWidget(local_);
  layout->addWidget(server_);
  auto* row = new QHBoxLayout;
  row->addSpacing(20);
  row->addWidget(url_, 1);
  test_ = new QPushButton("Test", this);
  test_->setToolTip("Open the chosen store now and say what it holds");
  row->addWidget(test_);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &SeasonStoreDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(test_, &QPushButton::clicked, this, &SeasonStoreDialog::test);
  connect(server_, &QRadioButton::toggled, url_, &QWidget::setEnabled);

  const SettingsValue stored = settings.read(kStoreKey, "Database");
  const bool remote = stored.present() && IsPostgresUrl(stored.text);
  (remote ? server_ : local_)->setChecked(true);
  url_->setText(remote ? QString::fromStdString(stored.text) : QString());
  url_->setEnabled(remote);
}

std::string SeasonStoreDialog::target() const {
  return server_->isChecked() ? url_->text().trimmed().toStdString() : DefaultStorePath(programDirectory_);
}

void SeasonStoreDialog::test() {
  if (server_->isChecked() && !IsPostgresUrl(target())) {
    prompter_.notify("Enter the server's address as postgresql://USER@HOST/DATABASE.", "Season Store",
                     PromptIcon::Warning);
    url_->setFocus();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string error;
  auto store = SeasonStore::Open(target(), &error);
  std::vector<StoredCollar> collars;
  if (store) store->collars(&collars, &error);
  QApplication::restoreOverrideCursor();
  if (!store) {
    prompter_.notify("The season store cannot be reached.", "Season Store", PromptIcon::Error,
                     {error + ". Check the address, that the server runs and that the database exists.", {}});
    return;
  }
  prompter_.notify(Format("%s is ready: %zu collars.", store->description().c_str(), collars.size()), "Season Store",
                   PromptIcon::Information);
}

void SeasonStoreDialog::accept() {
  if (server_->isChecked() && !IsPostgresUrl(target())) {
    prompter_.notify("Enter the server's address as postgresql://USER@HOST/DATABASE.", "Season Store",
                     PromptIcon::Warning);
    url_->setFocus();
    return;
  }
  if (!settings_.write(kStoreKey, "Database", server_->isChecked() ? target() : std::string())) {
    prompter_.notify("The choice could not be saved in the settings.", "Season Store", PromptIcon::Error);
    return;
  }
  QDialog::accept();
}

}  // namespace zelkor
