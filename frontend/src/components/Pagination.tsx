// Page controls under a paged list: numbered page buttons with gaps, Prev and Next, and the
// range shown. Nothing is drawn while everything fits on one page.
import { useTranslation } from 'react-i18next';

import { Icon } from './Icon';

import './pagination.css';

export type PageButton = number | 'gap';

// Every page up to 7 pages; beyond that the first, the last, and the current one with its
// neighbours, with a gap where pages are left out.
export function pageButtons(current: number, count: number): PageButton[] {
  if (count <= 7) return Array.from({ length: count }, (_, i) => i + 1);
  const buttons: PageButton[] = [1];
  if (current > 3) buttons.push('gap');
  for (let page = Math.max(2, current - 1); page <= Math.min(count - 1, current + 1); page++) buttons.push(page);
  if (current < count - 2) buttons.push('gap');
  buttons.push(count);
  return buttons;
}

export interface PaginationProps {
  page: number;
  total: number;
  pageSize: number;
  onChange: (page: number) => void;
  ariaLabel?: string;
  // The range line's text key ({{first}}, {{last}}, {{total}}); common.showingRange by default.
  rangeKey?: string;
}

export function Pagination({ page, total, pageSize, onChange, ariaLabel, rangeKey = 'common.showingRange' }: PaginationProps) {
  const { t } = useTranslation();
  const count = Math.max(1, Math.ceil(total / pageSize));
  if (count <= 1) return null;
  const first = (page - 1) * pageSize + 1;
  const last = Math.min(page * pageSize, total);
  return (
    <nav className="marketplace-pagination" aria-label={ariaLabel}>
      <span className="marketplace-pagination__info">{t(rangeKey, { first, last, total })}</span>
      <div className="marketplace-pagination__buttons">
        <button
          type="button"
          className="marketplace-pagination__btn marketplace-pagination__btn--step"
          disabled={page <= 1}
          onClick={() => onChange(page - 1)}
        >
          <Icon name="chevronLeft" size={14} />
          {t('common.prev')}
        </button>
        {pageButtons(page, count).map((button, index) =>
          button === 'gap' ? (
            <span key={`gap-${index}`} className="marketplace-pagination__gap" aria-hidden="true">
              ...
            </span>
          ) : (
            <button
              key={button}
              type="button"
              className={button === page ? 'marketplace-pagination__btn marketplace-pagination__btn--active' : 'marketplace-pagination__btn'}
              aria-current={button === page ? 'page' : undefined}
              onClick={() => button !== page && onChange(button)}
            >
              {button}
            </button>
          ),
        )}
        <button
          type="button"
          className="marketplace-pagination__btn marketplace-pagination__btn--step"
          disabled={page >= count}
          onClick={() => onChange(page + 1)}
        >
          {t('common.next')}
          <Icon name="chevronRight" size={14} />
        </button>
      </div>
    </nav>
  );
}
