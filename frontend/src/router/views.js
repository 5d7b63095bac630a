// Every screen is a lazily loaded view named by its path below views/, without ".vue".
const modules = import.meta.glob('../views/**/*.vue')

export const viewModules = Object.fromEntries(
  Object.entries(modules).map(([file, loader]) => [file.slice('../views/'.length, -'.vue'.length), loader])
)

// Stands in for a view key that has no view (yet): its route shows nothing. A
// record without any component would not even be matched and would fall
// through to the 404 page.
export const NoView = { name: 'NoView', render: () => null }

export function loadView(key) {
  return viewModules[key] || NoView
}
