import { ElMessage } from 'element-plus'
import { getMenuRoleByUserId } from '@/api/common'

export const noPermissionText = '您没有权限操作该功能！请联系管理员进行授权。'

// Asked before every guarded action; resolves true only when the program
// grants it. A refusal shows `denial`, the general text unless an action has its own.
export async function checkActionPermission(roleStr, denial = noPermissionText) {
  let answer
  try {
    answer = await getMenuRoleByUserId({ roleStr })
  } catch (e) {
    console.error('获取权限失败:', e)
    ElMessage.error('获取权限失败，请稍后重试！')
    return false
  }
  if (answer && answer.code === 200 && answer.data === true) return true
  ElMessage.error(denial)
  return false
}
