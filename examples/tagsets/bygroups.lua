-- The BY-groups tagset: keeps each BY group's variables, heads each table
-- with a title filled in with the group, and lists what the host knows of
-- the table's columns.
--
--   vekhost tagset examples/tagsets/bygroups.lua examples/events/bygroups.jsonl

bygroups = {}

function attach_stream(kind, stream) end

-- A BY line of the event file: the group's variables, as texts.
function set_byvars(tagset, by)
  vekby.set_byvars(by)
  local names = {}
  for name, value in vekby.vars() do names[#names + 1] = name .. " " .. value end
  table.sort(names)
  print("BY group: " .. table.concat(names, ", "))
end

local function describe(name)
  local info = vekby.var_info(name)
  if not info then return name .. ": not a column of this table" end
  local parts = {}
  for _, field in ipairs({"col_number", "label", "format", "type", "justification", "length"}) do
    if info[field] ~= nil then parts[#parts + 1] = field .. "=" .. tostring(info[field]) end
  end
  return name .. ": " .. table.concat(parts, " ")
end

function do_event(tagset, event)
  if event.event_name ~= "table" then return end
  if event.state == "start" then
    print(vekby.title("Sales of {by:Region} in {by2}   "))
    print(vekby.title("{byname1} and {byname2}: {bygroup}; {by3} stays"))
  else
    for _, name in ipairs({"quarter", "units", "revenue"}) do print(describe(name)) end
  end
end
