import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';

import { Icon } from './Icon';

export interface BulkActionBarProps {
  totalSelected: number;
  allOnPageSelected: boolean;
  busy?: boolean;
  exportTitle?: string;
  deleteTitle?: string;
  onSelectAll: () => void;
  onExport: () => void;
  onDelete: () => void;
  onCancel: () => void;
}

export function BulkActionBar({
  totalSelected,
  allOnPageSelected,
  busy = false,
  exportTitle,
  deleteTitle,
  onSelectAll,
  onExport,
  onDelete,
  onCancel,
}: BulkActionBarProps) {
  const { t } = useTranslation();
  const suffix = totalSelected > 0 ? ` (${totalSelected})` : '';
  const nothing = totalSelected === 0 || busy;
  return createPortal(
    <div className="bulk-action-bar" role="toolbar" data-action-bar="">
      <div className="bulk-action-bar__left">
        <span className="bulk-action-bar__count">
          {totalSelected > 0 ? t('bulk.selected', { count: totalSelected }) : t('bulk.noneSelected')}
        </span>
        <button type="button" className="btn btn--ghost btn--sm" onClick={onSelectAll}>
          {allOnPageSelected ? t('common.deselectAll') : t('common.selectAll')}
        </button>
      </div>
      <div className="bulk-action-bar__actions">
        <button type="button" className="btn btn--secondary" title={exportTitle} disabled={nothing} onClick={onExport}>
          <Icon name="upload" size={15} />
          {t('button.export')}
          {suffix}
        </button>
        <button type="button" className="btn btn--danger" title={deleteTitle} disabled={nothing} onClick={onDelete}>
          <Icon name="trash" size={15} />
          {t('button.delete')}
          {suffix}
        </button>
        <button type="button" className="btn btn--ghost" onClick={onCancel}>
          {t('common.cancel')}
        </button>
      </div>
    </div>,
    document.body,
  );
}
