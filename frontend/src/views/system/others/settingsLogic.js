// Pure pieces of the settings screen.

// Missing or 0 values take these.
export const settingDefaults = {
  loginfoNumber: 50,
  operNumber: 50,
  leftWidth: 16,
  idLength: 1,
  birthdayReminderDays: 7,
  laborReminderDays: 10,
  reviewReminderDays: 10,
  leaveReminderDays: 10
}

export const settingFlags = ['isadd', 'isReminderLoginfo', 'isReminderOperinfo', 'isPic', 'isNickName']

export function settingsFromInfo(data) {
  const values = {}
  for (const key of settingFlags) values[key] = !!data[key]
  for (const [key, fallback] of Object.entries(settingDefaults)) values[key] = data[key] ? data[key] : fallback
  values.backgroundPicurl = data.backgroundPicurl || ''
  return values
}

// The fourteen keys the save sends.
export function saveRequest(values) {
  return {
    isadd: values.isadd,
    idLength: values.idLength,
    isReminderLoginfo: values.isReminderLoginfo,
    isReminderOperinfo: values.isReminderOperinfo,
    loginfoNumber: values.loginfoNumber,
    operNumber: values.operNumber,
    leftWidth: values.leftWidth,
    birthdayReminderDays: values.birthdayReminderDays,
    laborReminderDays: values.laborReminderDays,
    reviewReminderDays: values.reviewReminderDays,
    leaveReminderDays: values.leaveReminderDays,
    isNickName: values.isNickName,
    isPic: values.isPic,
    backgroundPicurl: values.backgroundPicurl
  }
}

export const maxBackgroundBytes = 5 * 1024 * 1024
const pictureTypes = ['image/jpeg', 'image/png', 'image/jpg']

// "" when the chosen file may be uploaded, else the message.
export function backgroundFileError(file) {
  if (!pictureTypes.includes(file.type)) return '只能上传 JPG/PNG 格式的图片！'
  if (!(file.size < maxBackgroundBytes)) return '图片大小不能超过 5MB！'
  return ''
}
