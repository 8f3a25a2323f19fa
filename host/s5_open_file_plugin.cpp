#include "host/s5_open_file_plugin.h"

#include "host/descriptor_limit.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QVariantMap>

namespace kiv::host {
namespace {

constexpr char kInvalidArgumentsCode[] = "INVALID_ARGUMENTS";
constexpr char kFileNotFoundCode[] = "FILE_NOT_FOUND";
constexpr char kOpenFailedCode[] = "OPEN_FAILED";

// The output as text, or a null value when it is not valid UTF-8.
QVariant decodeOutput(const QByteArray& output) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(output);
  if (decoder.hasError()) return {};
  return text;
}

}  // namespace

S5OpenFilePlugin::S5OpenFilePlugin(QString openTool, QObject* parent)
    : QObject(parent), openTool_(std::move(openTool)) {}

S5OpenFilePlugin::~S5OpenFilePlugin() {
  if (hub_) hub_->setHandler(QLatin1String(kChannel), {});
}

void S5OpenFilePlugin::registerOn(channels::ChannelHub& hub) {
  hub_ = &hub;
  hub.setHandler(QLatin1String(kChannel), [this](const QString& method, const QVariant& arguments,
                                                 channels::ReplyCallback reply) {
    handleMethodCall(method, arguments, reply);
  });
}

void S5OpenFilePlugin::handleMethodCall(const QString& method, const QVariant& arguments,
                                        const channels::ReplyCallback& reply) {
  if (method != QLatin1String("open")) {
    reply(channels::ChannelReply::success(QStringLiteral("")));
    return;
  }
  const QVariant path = arguments.toMap().value(QStringLiteral("filePath"));
  if (arguments.typeId() != QMetaType::QVariantMap || path.typeId() != QMetaType::QString) {
    reply(channels::ChannelReply::failure(QLatin1String(kInvalidArgumentsCode),
                                          QStringLiteral("open needs the text filePath")));
    return;
  }
  openWithSystem(path.toString(), reply);
}

void S5OpenFilePlugin::openWithSystem(const QString& path, const channels::ReplyCallback& reply) {
  // Only files on this machine are handed to the tool: a URL or a missing
  // path would let a caller make the desktop open anything it names.
  const QFileInfo file(path);
  if (path.isEmpty() || !file.isFile()) {
    reply(channels::ChannelReply::failure(QLatin1String(kFileNotFoundCode),
                                          QStringLiteral("no such file")));
    return;
  }

  auto* process = new QProcess(this);
  process->setProgram(openTool_);
  // The absolute form never starts with "-", so the tool cannot read the
  // path as one of its options; no shell ever sees it.
  process->setArguments({file.absoluteFilePath()});
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  // The tool gets the descriptor limit the program started with, not the raised one.
  process->setChildProcessModifier(restoreDescriptorLimit);

  connect(process, &QProcess::finished, this, [process, reply] {
    reply(channels::ChannelReply::success(decodeOutput(process->readAll())));
    process->deleteLater();
  });
  connect(process, &QProcess::errorOccurred, this,
          [this, process, reply](QProcess::ProcessError e) {
            // A tool that never started sends no finished signal; every other error
            // is followed by one and answered there.
            if (e != QProcess::FailedToStart) return;
            reply(channels::ChannelReply::failure(QLatin1String(kOpenFailedCode),
                                                  QStringLiteral("cannot run ") + openTool_));
            process->deleteLater();
          });
  process->start();
}

}  // namespace kiv::host
