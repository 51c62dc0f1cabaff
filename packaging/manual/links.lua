-- The packaged manual is a folder of its own: manual.html, gravlen-host.html and the pictures.
-- Links that lead into the source tree there lead to the page made from the same file.
local pages = {
  ["../tools/host/README.md"] = "gravlen-host.html",
}

function Link(link)
  local page = pages[link.target]
  if page then
    link.target = page
  end
  return link
end
